// Any password in the shapes of address a user may give (a URI's user, a query's key, key=value
// quoted): neither the address as shown nor a message quoting it holds the password again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/plvoledb/driver/ConnectionString.h"

namespace {

std::string PercentEncoded(std::string_view s)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string Escaped(std::string_view s)
{
    std::string out;
    for (char c : s) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// A piece of the secret found in what is shown, unless the shown text would hold it anyway.
void Check(const std::string& shown, const std::string& secret, const std::string& without)
{
    if (secret.size() < 6 || secret.find('*') != std::string::npos || without.find(secret) != std::string::npos) return;
    if (shown.find(secret) != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string password(reinterpret_cast<const char*>(data), size);
    if (password.find('\0') != std::string::npos) return 0;  // no address can hold it
    const struct {
        std::string before, secret, after;
    } shapes[] = {
        {"postgresql://kvz:", password, "@db:5432/az01"},
        {"postgresql://kvz:", PercentEncoded(password), "@db/az01"},
        {"postgres://kvz@db/az01?sslmode=off&password=", PercentEncoded(password), "&application_name=kvz"},
        {"postgresql://kvz@db/az01?pass%77ord=", PercentEncoded(password), ""},
        {"host=db password='", Escaped(password), "' dbname=az01"},
        {"host=db user=kvz sslpassword='", Escaped(password), "'"},
    };
    for (const auto& s : shapes) {
        const std::string address = s.before + s.secret + s.after;
        const std::string shown = plv::db::RedactAddress(address);
        const std::string message =
            plv::db::RedactSecrets("cannot open the company database " + address + ": connection refused", address);
        // What is shown of the same address with a harmless password: the options are shown in
        // libpq's order, so the secret may be made of their neighbouring texts ("az01 host=").
        const std::string plain = s.before + "x" + s.after;
        const std::string without = s.before + s.after + '\n' + plv::db::RedactAddress(plain) + '\n' +
                                    plv::db::RedactSecrets("cannot open the company database " + plain +
                                                               ": connection refused",
                                                           plain);
        for (const std::string* secret : {&password, &s.secret}) {
            Check(shown, *secret, without);
            Check(message, *secret, without + "cannot open the company database : connection refused");
        }
    }
    return 0;
}
