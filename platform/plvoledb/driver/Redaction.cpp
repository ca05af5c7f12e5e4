// What of an address may be shown: a server address read as libpq reads it, and the secrets it
// or a message about it may hold masked, whatever shape the address has.
#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/plvoledb/driver/ConnectionString.h"
#include "platform/plvoledb/driver/Value.h"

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
    return k == "password" || k == "sslpassword" || k == "pwd" || k == "passwd";
}

size_t SchemeLength(std::string_view address) {
    for (std::string_view scheme : {std::string_view("postgresql://"), std::string_view("postgres://")})
        if (address.size() >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), address.begin(), [](char a, char b) { return Lower(a) == Lower(b); }))
            return scheme.size();
    return 0;
}

// What is opened as a server's database rather than as a file.
bool IsServerAddress(std::string_view address) {
    while (!address.empty() && IsSpace(address.front())) address.remove_prefix(1);
    if (address.empty() || address.front() == '/' || address.front() == '.') return false;
    return SchemeLength(address) > 0 || address.find('=') != std::string_view::npos;
}

bool IsAmbiguousAddress(std::string_view address) {
    // libpq's URI: credentials up to an '@' met before any '/'. Another '@' is a password's, or a
    // user's, that libpq reads as part of a host, a port, a database or a query's value.
    if (address.rfind("postgresql://", 0) != 0 && address.rfind("postgres://", 0) != 0) return false;
    const std::string_view rest = address.substr(address.find("://") + 3);
    const size_t credentials = rest.find_first_of("@/");
    const size_t from = credentials != std::string_view::npos && rest[credentials] == '@' ? credentials + 1 : 0;
    return rest.find('@', from) != std::string_view::npos;
}

const char* const kAddressNotShown = "(an address libpq does not read as it was meant: not shown)";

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
std::vector<std::string> SecretsOf(std::string_view address, bool inner = false) {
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
    // A file's path is no address: the client library stays unloaded.
    if (const auto options = IsServerAddress(address) ? ParseConninfo(address) : std::nullopt)
        for (const ConninfoOption& o : *options) {
            if (o.secret) add(o.value);
            if (o.key == "dbname" && IsServerAddress(o.value) && !inner)
                for (std::string& secret : SecretsOf(o.value, true)) add(std::move(secret));
        }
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

std::optional<std::vector<ConninfoOption>> ParseConninfo(std::string_view address) {
    if (address.find('\0') != std::string_view::npos) return std::nullopt;
    char* error = nullptr;
    PQconninfoOption* options = nullptr;
    try {
        options = PQconninfoParse(std::string(address).c_str(), &error);
    } catch (const DbError&) {
        return std::nullopt;  // no client library: nothing can be read
    }
    PQfreemem(error);
    if (!options) return std::nullopt;
    std::vector<ConninfoOption> out;
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val)
            out.push_back({o->keyword, o->val,
                           IsSecretKey(o->keyword) || (o->dispchar && std::strchr(o->dispchar, '*'))});
    PQconninfoFree(options);
    return out;
}

namespace {

std::string Redacted(std::string_view address, bool inner) {
    if (!IsServerAddress(address)) return std::string(address);  // a file
    const auto options = IsAmbiguousAddress(address) ? std::nullopt : ParseConninfo(address);
    if (!options) return kAddressNotShown;
    std::string out;
    for (const ConninfoOption& o : *options) {
        if (!out.empty()) out += ' ';
        out += o.key + '=';
        // A database name may itself be an address, which libpq expands (once: one inside that
        // is a name, but it is shown no more than an address would be).
        const bool address = o.key == "dbname" && IsServerAddress(o.value);
        if (o.secret || (address && inner)) out += "***";
        else if (address) out += Quoted(Redacted(o.value, true));
        // A value holding a secret key of its own ("host=srv;password=x" is a host to libpq).
        else out += Quoted(RedactSecrets(o.value));
    }
    return out;
}

}  // namespace

std::string RedactAddress(std::string_view address) { return Redacted(address, false); }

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
    // An address not read as it was meant: no piece of it that the message quotes is shown (the
    // longest text between quote marks that the address holds, whatever quotes it holds itself),
    // but for a key's name, a bare '=' and a host after the address's last '@'.
    if (IsServerAddress(address) && (IsAmbiguousAddress(address) || !ParseConninfo(address))) {
        std::string out;
        const size_t lastAt = address.rfind('@');
        for (size_t i = 0; i < whole.size();) {
            out += whole[i];
            if (whole[i++] != '"') continue;
            // A quoted text the address does not hold as it stands was made from it (decoded, cut
            // and joined again): none of it is shown, but for a key's name or a bare '='.
            const bool opens = std::count(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(i - 1), '"') % 2 == 0;
            if (const size_t next = whole.find('"', i); opens && next != std::string::npos && next > i) {
                const std::string quoted = whole.substr(i, next - i);
                if (address.find(quoted) == std::string_view::npos) {
                    const bool key = quoted == "=" || std::all_of(quoted.begin(), quoted.end(), IsKeyChar);
                    out += (key ? quoted : std::string("***")) + '"';
                    i = next + 1;
                    continue;
                }
            }
            // The longest text here that the address holds, then the last quote mark within it.
            size_t longest = 0;
            for (size_t j = 0; j < address.size(); ++j) {
                size_t k = 0;
                while (i + k < whole.size() && j + k < address.size() && whole[i + k] == address[j + k]) ++k;
                longest = std::max(longest, k);
            }
            const size_t close = longest == 0 ? std::string::npos : whole.rfind('"', i + longest);
            if (close == std::string::npos || close <= i) continue;
            const size_t length = close - i;
            const size_t from = address.find(std::string_view(whole).substr(i, length));
            const std::string piece = whole.substr(i, length);
            size_t after = from + length;
            while (after < address.size() && IsSpace(address[after])) ++after;
            const bool key = std::all_of(piece.begin(), piece.end(), IsKeyChar) && after < address.size() &&
                             address[after] == '=';
            if (piece == "=" || key) continue;
            out += "***";
            if (lastAt != std::string::npos && lastAt >= from && lastAt < from + length)
                out += piece.substr(lastAt - from);
            i += length;
        }
        whole = std::move(out);
        // A token cut and joined again may still hold a piece of what a URI's user meant as the
        // password: then nothing between the first and the last quote mark of the reason is shown.
        if (const size_t scheme = address.find("://"); scheme != std::string_view::npos)
            if (const auto secret = UriSecret(address.substr(scheme + 3))) {
                const std::string_view meant = address.substr(scheme + 3 + secret->first, secret->second);
                bool piece = false;
                for (size_t k = 0; k + 4 <= meant.size() && !piece; ++k)
                    piece = whole.find(meant.substr(k, 4)) != std::string::npos;
                const size_t first = whole.find('"'), last = whole.rfind('"');
                if (piece && first != std::string::npos && last > first + 1)
                    whole.replace(first + 1, last - first - 1, "***");
            }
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
