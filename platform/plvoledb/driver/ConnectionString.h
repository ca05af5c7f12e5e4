#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plv::db {

// An OLE DB style connection string: "Provider=SQLOLEDB;Data Source=.;Initial Catalog='az 01'".
// Pairs are separated by ';'. Keys are trimmed and compared without regard to ASCII case.
// A value may be enclosed in single or double quotes; inside, the quote is written twice and
// ';' is part of the value. Unquoted values are trimmed. If a key repeats, the last one wins.
// Aliases read as their key: Server, Address, Addr, Network Address as Data Source, Database
// as Initial Catalog, UID as User ID, PWD as Password, Timeout as Connect Timeout; an alias
// and its key with different values is malformed.
class ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(std::string_view text);  // DbError when malformed

    std::string Get(std::string_view key, std::string_view fallback = {}) const;
    bool Has(std::string_view key) const;

    struct LessNoCase {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Map = std::map<std::string, std::string, LessNoCase>;
    const Map& Values() const { return values_; }

private:
    Map values_;
};

// A connection string from key/value pairs, in order, that ConnectionString reads back as
// given: a value holding ';', a quote or blanks at either end is enclosed in single quotes with
// the quote written twice. DbError for a key that is empty or holds '=' or ';'.
std::string BuildConnectionString(const std::vector<std::pair<std::string, std::string>>& pairs);

// Where an SQLite backend keeps the database named by a connection string:
//  - Data Source empty or "."      -> the current company's folder;
//  - Data Source starting with '/' -> that folder; with '.' -> relative to the company folder;
//  - Initial Catalog               -> the file in that folder, ".db" added without an extension.
// Any other Data Source names a server: std::nullopt, i.e. a server backend is wanted.
// DbError when no catalog is given or the catalog would leave the folder.
// An existing file is given by its real path, which must stay in the folder (a symbolic link
// that leads out of it is refused).
std::optional<std::string> ResolveSqlitePath(const ConnectionString& connection,
                                             const std::string& currentCompanyFolder);

// Secrets (the values of "password", "sslpassword", "PWD") of the addresses a text may hold
// (Redaction.cpp).

// A server address as libpq reads it (its own parser: URI or key=value, percent-encoding, quotes
// and backslashes), each option it sets in libpq's order, a secret one (a password, or any
// option libpq itself hides) marked; std::nullopt when libpq refuses it or cannot be loaded.
struct ConninfoOption {
    std::string key, value;
    bool secret = false;
};
std::optional<std::vector<ConninfoOption>> ParseConninfo(std::string_view address);

// An address as it may be shown: a file's path as it is; a server address as libpq reads it,
// key=value, its secret options' values masked. Nothing of a server address libpq does not read
// (or a URI with an '@' libpq does not take as the end of its user and password, which it would
// read into a host, a port or a name) is shown.
std::string RedactAddress(std::string_view address);

// The text with the passwords it may hold masked: the values of the secret keys (OLE DB and
// libpq strings, URI queries, percent-encoded keys too) and the password of a URI's user
// ("postgresql://u:***@host"): whatever stands between its user's ':' and the last '@' of the
// address's line (or, when the line has none, of the text that follows up to a blank).
std::string RedactSecrets(std::string_view text);
// The same, and every piece of the address's secrets (as typed and as libpq decodes them) that
// the text holds masked too: for the messages of a database that was given the address, which
// quote what its parser made of it.
std::string RedactSecrets(std::string_view text, std::string_view address);
// In the text after a URI's "://": where its password starts and how long it is (up to the last
// '@' of the address); none without an '@' or with a user alone.
std::optional<std::pair<size_t, size_t>> UriSecret(std::string_view afterScheme);

}  // namespace plv::db
