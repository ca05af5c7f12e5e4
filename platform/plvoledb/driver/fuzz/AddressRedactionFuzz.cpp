// Any text given as a company's address, each byte 0x01 of it standing for a marked text: what
// kvz shows of the address, alone or in a message that quotes it with libpq's reason, holds no
// marked text libpq reads as a secret (a password, or any option libpq hides, also in a database
// name that is itself an address), nor what a URI's user meant as a password (up to the last
// '@'), nor anything marked of an address libpq does not read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <libpq-fe.h>

#include "platform/plvoledb/driver/ConnectionString.h"

namespace {

const std::string kMark = "QzMarkQz";

struct Reading {
    bool read = false;
    std::string error;
    std::vector<std::string> secrets, others;
};

bool IsAddress(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'))) text.remove_prefix(1);
    if (text.empty() || text.front() == '/' || text.front() == '.') return false;
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0 || text.find('=') != std::string_view::npos;
}

// libpq's own reading, the reference.
void Read(const std::string& address, Reading& r, int depth) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.c_str(), &error);
    if (!options) {
        if (depth == 0) r.error = error ? error : "";
        PQfreemem(error);
        return;
    }
    if (depth == 0) r.read = true;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const bool secret = !std::strcmp(o->keyword, "password") || !std::strcmp(o->keyword, "sslpassword") ||
                            (o->dispchar && std::strchr(o->dispchar, '*'));
        (secret ? r.secrets : r.others).push_back(o->val);
        // Shown as "key=value" or quoted, the marks around a value may make a secret's text by
        // chance ("'x" of 'x...', "=x" of user=x...).
        if (!secret) {
            r.others.push_back("'" + std::string(o->val) + "'");
            r.others.push_back("=" + std::string(o->val));
        }
        if (!std::strcmp(o->keyword, "dbname") && depth == 0 && IsAddress(o->val)) Read(o->val, r, 1);
    }
    PQconninfoFree(options);
}

[[noreturn]] void Shown(const char* what, const std::string& address, const std::string& shown, const std::string& message) {
    std::fprintf(stderr, "%s\naddress: %s\nshown:   %s\nmessage: %s\n", what, address.c_str(), shown.c_str(), message.c_str());
    std::abort();
}

bool Holds(const std::vector<std::string>& values, const std::string& piece) {
    for (const std::string& v : values)
        if (v.find(piece) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.find('\0') != std::string_view::npos || input.find("Qz") != std::string_view::npos) return 0;
    std::string address;
    for (char c : input) address += c == '\x01' ? kMark : std::string(1, c);
    if (address.find(kMark) == std::string::npos || !IsAddress(address)) return 0;

    Reading r;
    Read(address, r, 0);
    const std::string shown = plv::db::RedactAddress(address);
    const std::string message = plv::db::RedactSecrets(
        "cannot open the company database " + address + ": " + (r.read ? "connection refused" : r.error), address);

    for (const std::string& secret : r.secrets)
        if (secret.find(kMark) != std::string::npos && !Holds(r.others, secret) &&
            (shown.find(secret) != std::string::npos || message.find(secret) != std::string::npos))
            Shown("a secret libpq reads is shown", address, shown, message);
    if (!r.read && shown.find(kMark) != std::string::npos) Shown("an address libpq does not read is shown", address, shown, message);
    // What a URI's user meant as a password, when nothing else of the address is marked.
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
        const std::string rest = address.substr(address.find("://") + 3);
        const size_t at = rest.rfind('@');
        const size_t colon = rest.find(':');
        if (at != std::string::npos && colon < at) {
            const std::string meant = rest.substr(colon + 1, at - colon - 1);
            const std::string around = rest.substr(0, colon + 1) + rest.substr(at);
            if (meant.find(kMark) != std::string::npos && around.find(kMark) == std::string::npos &&
                (shown.find(kMark) != std::string::npos || message.find(kMark) != std::string::npos))
                Shown("a URI's password is shown", address, shown, message);
        }
    }
    return 0;
}
