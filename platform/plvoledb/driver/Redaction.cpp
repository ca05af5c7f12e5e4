// What of an address may be shown: a server address read as libpq reads it, and the secrets it
// or a message about it may hold masked, whatever shape the address has.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/plvoledb/driver/ConnectionString.h"

namespace plv::db {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// What libpq skips between key=value pairs (isspace).
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '%';
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoded as libpq decodes a URI's parts: a bad token or a NUL refuses the address.
std::optional<std::string> Decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        const int high = Hex(s[i + 1]), low = Hex(s[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Decoded where it can be, as it stands elsewhere: for keys met in any text.
std::string DecodeLoose(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const int high = s[i] == '%' && i + 2 < s.size() ? Hex(s[i + 1]) : -1;
        const int low = high >= 0 ? Hex(s[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool IsSecretKey(std::string_view key) {
    std::string k(key);
    for (char& c : k) c = Lower(c);
    return k == "password" || k == "sslpassword" || k == "pwd";
}

size_t SchemeLength(std::string_view address) {
    for (std::string_view scheme : {std::string_view("postgresql://"), std::string_view("postgres://")})
        if (address.size() >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), address.begin(), [](char a, char b) { return Lower(a) == Lower(b); }))
            return scheme.size();
    return 0;
}

std::optional<Pairs> ParseUri(std::string_view rest) {
    Pairs out;
    size_t p = 0;
    // Credentials only when an '@' comes before the first '/'.
    const size_t q = rest.find_first_of("@/");
    if (q != std::string_view::npos && rest[q] == '@') {
        const std::string_view info = rest.substr(0, q);
        const size_t colon = info.find(':');
        const auto user = Decode(info.substr(0, colon));
        if (!user) return std::nullopt;
        if (!user->empty()) out.emplace_back("user", *user);
        if (colon != std::string_view::npos) {
            const auto password = Decode(info.substr(colon + 1));
            if (!password) return std::nullopt;
            if (!password->empty()) out.emplace_back("password", *password);
        }
        p = q + 1;
    }
    // Hosts, each with its port, up to the path or the query.
    size_t end = p;
    while (end < rest.size() && rest[end] != '/' && rest[end] != '?') {
        if (rest[end] == '[') {
            const size_t close = rest.find(']', end);
            if (close == std::string_view::npos) return std::nullopt;
            end = close;
        }
        ++end;
    }
    for (size_t start = p; start < end;) {
        size_t stop = start;
        while (stop < end && rest[stop] != ',') {
            if (rest[stop] == '[') stop = rest.find(']', stop);
            ++stop;
        }
        std::string_view item = rest.substr(start, stop - start);
        std::string_view host = item, port;
        if (!item.empty() && item.front() == '[') {
            const size_t close = item.find(']');
            host = item.substr(1, close - 1);
            port = item.substr(close + 1);
            if (!port.empty() && port.front() != ':') return std::nullopt;
            if (!port.empty()) port.remove_prefix(1);
        } else if (const size_t colon = item.find(':'); colon != std::string_view::npos) {
            host = item.substr(0, colon);
            port = item.substr(colon + 1);
        }
        const auto h = Decode(host), o = Decode(port);
        if (!h || !o) return std::nullopt;
        out.emplace_back("host", *h);
        if (!o->empty()) out.emplace_back("port", *o);
        start = stop + 1;
    }
    p = end;
    if (p < rest.size() && rest[p] == '/') {
        const size_t query = rest.find('?', p);
        const auto db = Decode(rest.substr(p + 1, query == std::string_view::npos ? std::string_view::npos : query - p - 1));
        if (!db) return std::nullopt;
        if (!db->empty()) out.emplace_back("dbname", *db);
        p = query == std::string_view::npos ? rest.size() : query;
    }
    if (p < rest.size() && rest[p] == '?') {
        for (size_t start = p + 1; start <= rest.size();) {
            size_t stop = rest.find('&', start);
            if (stop == std::string_view::npos) stop = rest.size();
            const std::string_view param = rest.substr(start, stop - start);
            const size_t eq = param.find('=');
            if (eq == std::string_view::npos || param.find('=', eq + 1) != std::string_view::npos) return std::nullopt;
            const auto key = Decode(param.substr(0, eq)), value = Decode(param.substr(eq + 1));
            if (!key || !value) return std::nullopt;
            out.emplace_back(*key, *value);
            start = stop + 1;
        }
    }
    return out;
}

// key=value pairs: blanks between them, a value quoted in single quotes or not, a backslash
// taking the next character as it is in either.
std::optional<Pairs> ParseKeyValues(std::string_view text) {
    Pairs out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && IsSpace(text[i])) ++i;
        if (i == n) break;
        const size_t keyStart = i;
        while (i < n && text[i] != '=' && !IsSpace(text[i])) ++i;
        const std::string key(text.substr(keyStart, i - keyStart));
        while (i < n && IsSpace(text[i])) ++i;
        if (i == n || text[i] != '=' || key.empty()) return std::nullopt;
        ++i;
        while (i < n && IsSpace(text[i])) ++i;
        std::string value;
        if (i < n && text[i] == '\'') {
            ++i;
            for (;;) {
                if (i == n) return std::nullopt;  // unterminated
                if (text[i] == '\\') {
                    if (++i < n) value += text[i++];
                } else if (text[i] == '\'') {
                    ++i;
                    break;
                } else {
                    value += text[i++];
                }
            }
        } else {
            while (i < n && !IsSpace(text[i])) {
                if (text[i] == '\\') {
                    if (++i < n) value += text[i++];
                } else {
                    value += text[i++];
                }
            }
        }
        out.emplace_back(key, value);
    }
    return out;
}

// A key=value value as libpq reads it back.
std::string Quoted(const std::string& value) {
    if (!value.empty() && value.find_first_of(" \t\r\n\f\v'\\") == std::string::npos) return value;
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// Each secret a URI or key=value address holds: as typed and as libpq decodes it.
std::vector<std::string> SecretsOf(std::string_view address) {
    std::vector<std::string> secrets;
    auto add = [&](std::string s) {
        if (!s.empty() && std::find(secrets.begin(), secrets.end(), s) == secrets.end()) secrets.push_back(std::move(s));
    };
    if (const size_t scheme = SchemeLength(address)) {
        // What the user meant as a password: up to the address's last '@'.
        const std::string_view rest = address.substr(scheme);
        const size_t at = rest.rfind('@');
        const size_t colon = rest.find(':');
        if (at != std::string_view::npos && colon < at) {
            add(std::string(rest.substr(colon + 1, at - colon - 1)));
            add(DecodeLoose(rest.substr(colon + 1, at - colon - 1)));
        }
        // A secret key of the query, as typed.
        const size_t query = rest.find('?', at == std::string_view::npos ? 0 : at);
        for (size_t start = query; start != std::string_view::npos && start < rest.size();) {
            size_t stop = rest.find('&', start + 1);
            const std::string_view param =
                rest.substr(start + 1, stop == std::string_view::npos ? std::string_view::npos : stop - start - 1);
            const size_t eq = param.find('=');
            if (eq != std::string_view::npos && IsSecretKey(DecodeLoose(param.substr(0, eq)))) {
                add(std::string(param.substr(eq + 1)));
                add(DecodeLoose(param.substr(eq + 1)));
            }
            start = stop;
        }
    }
    if (const auto pairs = ParseConninfo(address))
        for (const auto& [key, value] : *pairs)
            if (IsSecretKey(key)) add(value);
    // However malformed: each secret key's value as it stands, without its quotes.
    const size_t n = address.size();
    for (size_t i = 0; i < n; ++i) {
        if (!IsKeyChar(address[i]) || (i > 0 && IsKeyChar(address[i - 1]))) continue;
        size_t k = i;
        while (k < n && IsKeyChar(address[k])) ++k;
        size_t j = k;
        while (j < n && IsSpace(address[j])) ++j;
        if (j == n || address[j] != '=' || !IsSecretKey(DecodeLoose(address.substr(i, k - i)))) {
            i = k - 1;
            continue;
        }
        ++j;
        while (j < n && IsSpace(address[j])) ++j;
        size_t start = j, stop;
        if (j < n && (address[j] == '\'' || address[j] == '"')) {
            const char quote = address[j];
            start = j + 1;
            stop = start;
            while (stop < n && address[stop] != quote) stop += address[stop] == '\\' && stop + 1 < n ? 2 : 1;
        } else {
            stop = start;
            while (stop < n && !IsSpace(address[stop]) && address[stop] != ';' && address[stop] != '&')
                stop += address[stop] == '\\' && stop + 1 < n ? 2 : 1;
        }
        stop = std::min(stop, n);
        add(std::string(address.substr(start, stop - start)));
        i = stop > i ? stop - 1 : i;
    }
    return secrets;
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> ParseConninfo(std::string_view address) {
    if (const size_t scheme = SchemeLength(address)) return ParseUri(address.substr(scheme));
    return ParseKeyValues(address);
}

std::string RedactAddress(std::string_view address) {
    if (const size_t scheme = SchemeLength(address)) {
        std::string out(address.substr(0, scheme));
        const std::string_view rest = address.substr(scheme);
        // Up to the last '@', whatever a malformed address holds there, a password goes.
        const size_t at = rest.rfind('@');
        size_t tail = 0;
        if (at != std::string_view::npos) {
            const std::string_view info = rest.substr(0, at);
            const size_t colon = info.find(':');
            out.append(info.substr(0, colon));
            if (colon != std::string_view::npos) out += ":***";
            out += '@';
            tail = at + 1;
        }
        // The query's secret keys, however encoded, keep their names only.
        const std::string_view rest2 = rest.substr(tail);
        const size_t query = rest2.find('?');
        out.append(rest2.substr(0, query));
        if (query != std::string_view::npos) {
            size_t start = query;
            while (start < rest2.size()) {
                size_t stop = rest2.find('&', start + 1);
                if (stop == std::string_view::npos) stop = rest2.size();
                const std::string_view param = rest2.substr(start + 1, stop - start - 1);
                const size_t eq = param.find('=');
                out += rest2[start];
                if (eq != std::string_view::npos && IsSecretKey(DecodeLoose(param.substr(0, eq))))
                    out.append(param.substr(0, eq)).append("=***");
                else
                    out.append(param);
                start = stop;
            }
        }
        return out;
    }
    if (address.find('=') == std::string_view::npos) return std::string(address);  // a file
    if (const auto pairs = ParseKeyValues(address)) {
        std::string out;
        for (const auto& [key, value] : *pairs)
            out += (out.empty() ? "" : " ") + key + "=" + (IsSecretKey(key) ? std::string("***") : Quoted(value));
        return out;
    }
    // Not libpq's: an OLE DB string, or something malformed, masked by its secret keys.
    return RedactSecrets(address);
}

std::string RedactSecrets(std::string_view text) {
    std::string out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // A secret key, its name percent-encoded or not: its value, quoted or not, is masked.
        if (IsKeyChar(text[i]) && (i == 0 || !IsKeyChar(text[i - 1]))) {
            size_t k = i;
            while (k < n && IsKeyChar(text[k])) ++k;
            size_t j = k;
            while (j < n && IsSpace(text[j])) ++j;
            if (j < n && text[j] == '=' && IsSecretKey(DecodeLoose(text.substr(i, k - i)))) {
                ++j;
                while (j < n && (text[j] == ' ' || text[j] == '\t')) ++j;
                out.append(text.substr(i, j - i));
                if (j < n && (text[j] == '\'' || text[j] == '"')) {
                    const char quote = text[j++];
                    while (j < n && text[j] != quote) j += text[j] == '\\' && j + 1 < n ? 2 : 1;
                    j = std::min(n, j + 1);
                } else {
                    while (j < n && !IsSpace(text[j]) && text[j] != ';' && text[j] != '&')
                        j += text[j] == '\\' && j + 1 < n ? 2 : 1;
                }
                out += "***";
                i = j;
                continue;
            }
            out.append(text.substr(i, k - i));
            i = k;
            continue;
        }
        // A URI's "user:password@": whatever lies between the user and the last '@' before the
        // host, blanks, quotes, slashes and '@' included, since a malformed address may hold any.
        if (text.substr(i, 3) == "://") {
            if (const auto secret = UriSecret(text.substr(i + 3))) {
                out.append("://").append(text.substr(i + 3, secret->first)).append("***");
                i += 3 + secret->first + secret->second;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::optional<std::pair<size_t, size_t>> UriSecret(std::string_view afterScheme) {
    // The address ends with its line.
    size_t end = afterScheme.find_first_of("\n\r");
    if (end == std::string_view::npos) end = afterScheme.size();
    const std::string_view line = afterScheme.substr(0, end);
    size_t at = line.rfind('@');
    // The user name ends at the first ':' or '@'; a password, if any, follows.
    size_t user = line.find_first_of(":@");
    if (at == std::string_view::npos) {
        // A password with a line break in it: its '@' on a following line, before a blank.
        if (user == std::string_view::npos || end == afterScheme.size()) return std::nullopt;
        size_t next = end;
        while (next < afterScheme.size() && (afterScheme[next] == '\n' || afterScheme[next] == '\r')) ++next;
        const size_t stop = afterScheme.find_first_of(" \t", next);
        const size_t found = afterScheme.substr(0, stop).rfind('@');
        if (found == std::string_view::npos || found < next) return std::nullopt;
        at = found;
    }
    if (user == at) return std::nullopt;  // "user@host": no password
    if (afterScheme[user] == ':') ++user;
    return std::make_pair(user, at - user);
}

std::string RedactSecrets(std::string_view text, std::string_view address) {
    std::string whole(text);
    // The address quoted whole is shown as it may be.
    if (address.size() >= 4)
        for (size_t at = whole.find(address); at != std::string::npos; at = whole.find(address, at + 1)) {
            const std::string shown = RedactAddress(address);
            whole.replace(at, address.size(), shown);
            at += shown.size() - 1;
        }
    std::string masked = RedactSecrets(whole);
    for (const std::string& password : SecretsOf(address)) {
        // The database's own message quotes the pieces its parser cut the address into
        // ("SECRETPART@host", a port "SE"): a quoted text that holds a piece of the password goes.
        std::string out;
        for (size_t i = 0; i < masked.size();) {
            const size_t open = masked.find('"', i);
            const size_t close = open == std::string::npos ? std::string::npos : masked.find('"', open + 1);
            if (close == std::string::npos) {
                out.append(masked, i, std::string::npos);
                break;
            }
            out.append(masked, i, open + 1 - i);
            const std::string quoted = masked.substr(open + 1, close - open - 1);
            const size_t hostAt = quoted.rfind('@');
            const std::string before = quoted.substr(0, hostAt == std::string::npos ? quoted.size() : hostAt);
            const bool holds = !before.empty() && before != "***" &&
                               (password.find(before) != std::string::npos || before.find(password) != std::string::npos);
            out += holds ? "***" + (hostAt == std::string::npos ? std::string() : quoted.substr(hostAt)) : quoted;
            out += '"';
            i = close + 1;
        }
        masked = std::move(out);
        // And the password itself, or a long piece of it, wherever else it stands.
        auto replaceAll = [&](const std::string& piece) {
            for (size_t at = masked.find(piece); !piece.empty() && at != std::string::npos;
                 at = masked.find(piece, at + 3))
                masked.replace(at, piece.size(), "***");
        };
        if (password.size() >= 3) replaceAll(password);
        size_t start = 0;
        for (size_t k = 0; k <= password.size(); ++k)
            if (k == password.size() || std::string_view("@/:;?#&=\"' \t\r\n").find(password[k]) != std::string_view::npos) {
                if (k - start >= 4) replaceAll(password.substr(start, k - start));
                start = k + 1;
            }
    }
    return masked;
}

}  // namespace plv::db
