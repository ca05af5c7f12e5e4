#include "platform/plvoledb/driver/ConnectionString.h"
#include "platform/plvoledb/driver/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "platform/plvoledb/driver/tests/TempDir.h"

namespace plv::db {
namespace {

TEST(ConnectionString, ParsesPairs) {
    const ConnectionString cs(
        "Provider=SQLOLEDB;Data Source=.;Initial Catalog='az 01';User ID='sa';"
        "Password='p;w''d';Connect Timeout=30;");
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Provider", "SQLOLEDB"},   {"data source", "."},         {"INITIAL CATALOG", "az 01"},
        {"User ID", "sa"},          {"password", "p;w'd"},        {"Connect Timeout", "30"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(cs.Has(c.key)) << c.key;
        EXPECT_EQ(cs.Get(c.key), c.expected) << c.key;
    }
    EXPECT_EQ(cs.Values().size(), std::size(cases));
    EXPECT_FALSE(cs.Has("Workstation ID"));
    EXPECT_EQ(cs.Get("Workstation ID", "none"), "none");
}

TEST(ConnectionString, ValueForms) {
    const struct {
        const char* text;
        const char* expected;  // value of key "k"
    } cases[] = {
        {"k=v", "v"},
        {"  K  =  two words  ;", "two words"},
        {"k=\t'  padded  ' ;x=1", "  padded  "},
        {"k=\"dq;with'single\"", "dq;with'single"},
        {"k=\"say \"\"hi\"\"\"", "say \"hi\""},
        {"k=''''", "'"},
        {"k=''", ""},
        {"k=", ""},
        {"k=it's", "it's"},  // a quote only quotes at the start of a value
        {"k=a=b", "a=b"},
        {";;k=1;;", "1"},
        {"k=first;K=last", "last"},
    };
    for (const auto& c : cases) {
        const ConnectionString cs(c.text);
        EXPECT_TRUE(cs.Has("k")) << c.text;
        EXPECT_EQ(cs.Get("k"), c.expected) << c.text;
    }
    EXPECT_TRUE(ConnectionString("").Values().empty());
    EXPECT_TRUE(ConnectionString(" ; ").Values().empty());
}

TEST(ConnectionString, BuiltStringsReadBackEveryValue) {
    const std::string values[] = {
        "plain",         "it's",      "''",          "say \"hi\"",  "\"'mixed'\"", "p;w",       ";",
        "a=b",           "=",         "k=v;x=y",     " padded ",    "\ttab",       "",          "àèìòù €",
        "Zürich;'ß'",    "'",         "\"",          "x'; Provider=evil; y='",
    };
    for (const std::string& v : values) {
        const std::string text = BuildConnectionString({{"Provider", "SQLOLEDB"}, {"Password", v}, {"User ID", "sa"}});
        const ConnectionString cs(text);
        EXPECT_EQ(cs.Get("Password"), v) << text;
        EXPECT_EQ(cs.Get("Provider"), "SQLOLEDB") << text;
        EXPECT_EQ(cs.Get("User ID"), "sa") << text;
        EXPECT_EQ(cs.Values().size(), 3u) << text;  // no value adds a key
    }
    EXPECT_EQ(BuildConnectionString({{"Data Source", "."}, {"Initial Catalog", "az 01"}}),
              "Data Source=.;Initial Catalog=az 01;");
    for (const char* key : {"", " ", "a=b", "a;b"})
        EXPECT_THROW(BuildConnectionString({{key, "v"}}), DbError) << key;
}

TEST(ConnectionString, MalformedTextIsAnError) {
    const char* cases[] = {
        "Password='secret;Provider=x",
        "Password=\"never closed",
        "k='a''",
        "k='a'b",
        "=v",
        "Provider",
        "a=1;junk;b=2",
    };
    for (const char* text : cases) {
        try {
            ConnectionString cs(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const DbError& e) {
            // The message must not echo values: they may be passwords.
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
}

TEST(ResolveSqlitePath, MapsDataSourceAndCatalogToAFile) {
    const std::string company = "/data/companies/c01";
    const struct {
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"Data Source=.;Initial Catalog=az01", "/data/companies/c01/az01.db"},
        {"Initial Catalog='az 01'", "/data/companies/c01/az 01.db"},
        {"Data Source= ;Initial Catalog=main.sqlite", "/data/companies/c01/main.sqlite"},
        {"Data Source=/srv/db/;Initial Catalog=ledger", "/srv/db/ledger.db"},
        {"Data Source=./archive;Initial Catalog=y2023.db", "/data/companies/c01/archive/y2023.db"},
        {"Data Source=../shared;Initial Catalog=common", "/data/companies/shared/common.db"},
        {"Data Source=dbhost;Initial Catalog=az01", std::nullopt},
        {"Data Source=10.0.0.5,1433;Initial Catalog=az01", std::nullopt},
        {"Data Source=(local);Initial Catalog=az01", std::nullopt},
        // Aliases are read as their keys, for a file as for a server.
        {"Server=dbhost;Initial Catalog=az01", std::nullopt},
        {"Server=.;Database=az02", "/data/companies/c01/az02.db"},
        {"Data Source=./archive;Database=y2023", "/data/companies/c01/archive/y2023.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSqlitePath(ConnectionString(c.text), company), c.expected) << c.text;
}

TEST(ResolveSqlitePath, RejectsCatalogsThatLeaveTheFolder) {
    const char* cases[] = {
        "Data Source=.;Initial Catalog=../other",
        "Data Source=.;Initial Catalog=sub/az01",
        "Data Source=.;Initial Catalog=/etc/passwd",
        "Data Source=.;Initial Catalog=..",
        "Data Source=.;Initial Catalog=a..b",
        "Data Source=.;Initial Catalog=sub\\az01",
        "Data Source=.",
        "Data Source=.;Initial Catalog=.",
    };
    for (const char* text : cases)
        EXPECT_THROW(ResolveSqlitePath(ConnectionString(text), "/data/c01"), DbError) << text;
    EXPECT_THROW(ResolveSqlitePath(ConnectionString("Data Source=.;Initial Catalog=x"), ""), DbError);
}

TEST(ConnectionString, AliasesAreTheirKeysAndMayNotContradictThem) {
    const ConnectionString cs("Server=srv,5433;Database=az01;UID=kvz;PWD=s3;Timeout=5");
    EXPECT_EQ(cs.Get("Data Source"), "srv,5433");
    EXPECT_EQ(cs.Get("Initial Catalog"), "az01");
    EXPECT_EQ(cs.Get("User ID"), "kvz");
    EXPECT_EQ(cs.Get("Password"), "s3");
    EXPECT_EQ(cs.Get("Connect Timeout"), "5");
    EXPECT_FALSE(cs.Has("Server"));
    EXPECT_EQ(ConnectionString("Server=a;Data Source=a").Get("Data Source"), "a");
    try {
        ConnectionString("Data Source=.;Server=dbhost;PWD=secret;Password=other");
        ADD_FAILURE() << "contradicting aliases accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
}

TEST(ResolveSqlitePath, ALinkLeadingOutOfTheFolderIsRefused) {
    testing::TempDir company, elsewhere;
    std::ofstream(elsewhere.File("other.db")) << "x";
    std::ofstream(company.File("az01.db")) << "x";
    std::filesystem::create_symlink(elsewhere.File("other.db"), company.File("escape.db"));
    std::filesystem::create_symlink(company.File("az01.db"), company.File("alias.db"));
    const std::string folder = company.Path().string();
    EXPECT_THROW(ResolveSqlitePath(ConnectionString("Initial Catalog=escape"), folder), DbError);
    EXPECT_EQ(ResolveSqlitePath(ConnectionString("Initial Catalog=alias"), folder), company.File("az01.db"));
    EXPECT_EQ(ResolveSqlitePath(ConnectionString("Initial Catalog=missing"), folder), company.File("missing.db"));
}

TEST(RedactSecrets, MasksEveryFormOfPassword) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"postgresql://kvz:s3cret@db:5433/az01", "postgresql://kvz:***@db:5433/az01"},
        {"postgres://kvz@db/az01?password=s3cret&sslmode=off", "postgres://kvz@db/az01?password=***&sslmode=off"},
        {"host=db password='s 3' dbname=az01", "host=db password=*** dbname=az01"},
        {"host=db PASSWORD = s3cret dbname", "host=db PASSWORD = *** dbname"},
        {"Data Source=srv;User ID=kvz;Password=\"a;b\";Initial Catalog=az01",
         "Data Source=srv;User ID=kvz;Password=***;Initial Catalog=az01"},
        {"UID=kvz;PWD=s3cret", "UID=kvz;PWD=***"},
        {"database file does not exist: host=db password=s3cret dbname",
         "database file does not exist: host=db password=*** dbname"},
        {"no secrets: /srv/kvz/az01.db, passwords.db", "no secrets: /srv/kvz/az01.db, passwords.db"},
        // Malformed addresses: everything up to the last '@' before the host goes.
        {"postgresql://kvz:to p@127.0.0.1:5441/c1", "postgresql://kvz:***@127.0.0.1:5441/c1"},
        {"postgresql://kvz:SE/CRET@127.0.0.1:5441/c1", "postgresql://kvz:***@127.0.0.1:5441/c1"},
        {"postgresql://kvz:top@SECRETPART@127.0.0.1:5441/c1", "postgresql://kvz:***@127.0.0.1:5441/c1"},
        {"postgresql://kvz:Pa55;w@rd/x%@127.0.0.1:5441/c1", "postgresql://kvz:***@127.0.0.1:5441/c1"},
        {"postgresql://kvz@SE CRET@db/c1", "postgresql://kvz***@db/c1"},
        {"at postgresql://kvz:s3cret@db/c1: refused\nnext line user@example", "at postgresql://kvz:***@db/c1: refused\nnext line user@example"},
    };
    for (const auto& c : cases) EXPECT_EQ(RedactSecrets(c.text), c.expected) << c.text;
}

// What libpq says of malformed addresses quotes the pieces it cut them into: given the address,
// no piece of its password survives, and the rest of the message stays.
TEST(RedactSecrets, MasksThePasswordPiecesADatabaseMessageQuotes) {
    const struct {
        const char* address;
        const char* message;
        const char* expected;
    } cases[] = {
        {"postgresql://kvz:SE/CRET@127.0.0.1:5441/c1", "invalid integer value \"SE\" for connection option \"port\"",
         "invalid integer value \"***\" for connection option \"port\""},
        {"postgresql://kvz:top@SECRETPART@127.0.0.1:5441/c1",
         "could not translate host name \"SECRETPART@127.0.0.1\" to address: Name or service not known",
         "could not translate host name \"***@127.0.0.1\" to address: Name or service not known"},
        {"postgresql://kvz:Pa55;w@rd/x%@127.0.0.1:5441/c1", "invalid percent-encoded token: \"x%@127.0.0.1:5441/c1\"",
         "invalid percent-encoded token: \"***@127.0.0.1:5441/c1\""},
        {"postgresql://kvz:a%zzb@127.0.0.1:5441/c1", "invalid percent-encoded token: \"a%zzb\"",
         "invalid percent-encoded token: \"***\""},
        {"postgresql://kvz:longsecret@db/c1", "password authentication failed (longsecret)",
         "password authentication failed (***)"},
        {"postgresql://kvz@db/c1", "connection to server at \"db\" failed", "connection to server at \"db\" failed"},
    };
    for (const auto& c : cases) EXPECT_EQ(RedactSecrets(c.message, c.address), c.expected) << c.address;
}

// Every shape of address a user may give, well formed or not: the address as kvz shows it, the
// address in a text, and a database's message quoting it and its pieces hold no secret.
TEST(RedactSecrets, NoShapeOfAddressShowsItsSecret) {
    const struct {
        std::string address;
        std::vector<std::string> secrets;  // what must not be shown (each long enough to be unique)
    } cases[] = {
        {"postgresql://kvz:s3cretpw@db/az01", {"s3cretpw"}},
        {"postgres://kvz:s3cretpw@db:5433/az01", {"s3cretpw"}},
        {"postgresql://kvz:ab://XSECRET@host/db", {"XSECRET", "ab://X"}},
        {"postgresql://kvz:ab\"QSECRET@host/db", {"QSECRET", "ab\"Q"}},
        {"postgresql://kvz:ab\nNSECRET@host/db", {"NSECRET"}},
        {"postgresql://kvz@db/az01?pass%77ord=PCTSECRET", {"PCTSECRET"}},
        {"postgresql://kvz@db/az01?%70assword=P70SECRET", {"P70SECRET"}},
        {"host=db password=a\\ BSSECRET dbname=az01", {"BSSECRET"}},
        {"host=db sslpassword=SSLSECRET", {"SSLSECRET"}},
        {"postgresql://kvz@db/az01?sslpassword=SSL2SECRET", {"SSL2SECRET"}},
        {"postgresql://kvz:top@TOPSECRET@127.0.0.1:5441/c1", {"TOPSECRET", "top@T"}},
        {"postgresql://kvz:SE/CRETPART@host/db", {"CRETPART"}},
        {"postgresql://kvz:Pa55%3BwordX@host/db", {"Pa55%3BwordX", "Pa55;wordX"}},
        {"postgresql://kvz:%53ECRETENC@host/db", {"SECRETENC", "%53ECRETENC"}},
        {"host=db password='quo ted QUOSECRET' dbname=x", {"QUOSECRET"}},
        {"host=db password='it\\'s ESCSECRET' dbname=x", {"ESCSECRET"}},
        {"password=FIRSTSECRET host=db", {"FIRSTSECRET"}},
        {"Data Source=srv;User ID=kvz;Password=OLESECRET;Initial Catalog=az01", {"OLESECRET"}},
        {"Data Source=srv;PWD=\"SEMI;OLE2SECRET\";Initial Catalog=az01", {"OLE2SECRET"}},
        {"host=db PASSWORD = CASESECRET dbname", {"CASESECRET"}},
        {"postgresql://kvz:BLANK SECRET@host/db", {"BLANK SECRET"}},
        {"postgresql://kvz:ATSECRET@@host/db", {"ATSECRET"}},
        {"postgresql://kvz:MULTISECRET@h1:5432,h2:5433/db", {"MULTISECRET"}},
        {"postgresql://kvz:V6SECRET@[::1]:5432/db", {"V6SECRET"}},
        {"postgresql://kvz@db/az01?sslmode=off&password=LASTSECRET", {"LASTSECRET"}},
        {"postgresql://kvz@db/az01?password=AMPSECRET&application_name=x", {"AMPSECRET"}},
        {"postgresql://kvz@db/az01?PASSWORD=UPPERSECRET", {"UPPERSECRET"}},
        {"postgresql://kvz:HASH#SECRET@host/db", {"HASH#SECRET"}},
        {"postgresql://kvz:QMARK?SECRET@host/db", {"QMARK?SECRET"}},
        {"host=db\tpassword=TABSECRET\tdbname=x", {"TABSECRET"}},
        {"  password  =  'SPACESECRET'  ", {"SPACESECRET"}},
        {"postgresql://kvz:BOTH1SECRET@host/db?password=BOTH2SECRET", {"BOTH1SECRET", "BOTH2SECRET"}},
        {"POSTGRESQL://kvz:UPSCHEMESECRET@host/db", {"UPSCHEMESECRET"}},
        {"postgresql://kvz:UNTERMINATED%zSECRET@host/db", {"UNTERMINATED%zSECRET"}},
        {"host=db password='OPENQUOTESECRET", {"OPENQUOTESECRET"}},
        // An '@' libpq does not take as the end of the credentials: the rest is not read as meant.
        {"postgresql://db/az01?application_name=a@b&password=APPATSECRET", {"APPATSECRET"}},
        {"postgresql://kvz:a?application_name=b/APPSECRET@host/db", {"APPSECRET"}},
        // A database name that is itself an address.
        {"dbname='postgresql://kvz:NESTEDSECRET@db/az01'", {"NESTEDSECRET"}},
        {"host=db dbname='host=x password=NESTKVSECRET'", {"NESTKVSECRET"}},
        {"  postgresql://kvz:LEADSECRET@db/az01", {"LEADSECRET"}},
        {"host=db password=a\\'QUOTESECRET dbname=x", {"QUOTESECRET"}},
        {"host=db\npassword=NLSECRET\ndbname=x", {"NLSECRET"}},
        {"postgresql:///az01?host=/tmp&password=SOCKSECRET", {"SOCKSECRET"}},
        {"postgresql://kvz@db/az01?ssl%70assword=SSLPCTSECRET", {"SSLPCTSECRET"}},
        {"service=az01 password=SVCSECRET", {"SVCSECRET"}},
        {"postgresql://kvz:%E2%82%ACUNISECRET@db/az01", {"UNISECRET"}},
        {"host=db password=TRAILSECRET\\", {"TRAILSECRET"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // What libpq's own messages quote: the address, and each piece of the secret.
        std::string quoted;
        for (const std::string& secret : c.secrets) quoted += " \"" + secret + "\"";
        const std::string shown[] = {
            RedactAddress(c.address),
            RedactSecrets(c.address),
            RedactSecrets("cannot open the company database " + c.address + ": refused", c.address),
            RedactSecrets("invalid connection option:" + quoted + " in " + c.address, c.address),
        };
        for (const std::string& text : shown)
            for (const std::string& secret : c.secrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
}

// The address as libpq itself reads it: decoded keys and values, the secret options marked; as
// shown, libpq's options (in its order) with the secret ones' values masked; nothing of an address
// libpq refuses.
TEST(RedactSecrets, AnAddressIsReadAsLibpqReadsIt) {
    const auto options = ParseConninfo("postgresql://k%76z:p%40ss@db:5433/az%2001?sslmode=off&sslpass%77ord=X");
    ASSERT_TRUE(options);
    std::map<std::string, std::pair<std::string, bool>> read;
    for (const ConninfoOption& o : *options) read[o.key] = {o.value, o.secret};
    const std::map<std::string, std::pair<std::string, bool>> expected{
        {"user", {"kvz", false}},   {"password", {"p@ss", true}}, {"host", {"db", false}},
        {"port", {"5433", false}},  {"dbname", {"az 01", false}}, {"sslmode", {"off", false}},
        {"sslpassword", {"X", true}}};
    EXPECT_EQ(read, expected);
    for (const char* refused : {"host=db password='open", "host", "postgresql://kvz:%zz@db/x", "postgresql://db/x?a",
                                "host=db passwd=x", "Data Source=srv;Password=x"})
        EXPECT_FALSE(ParseConninfo(refused)) << refused;

    // Each shown address split into its options, whatever libpq's order.
    auto shown = [](std::string_view address) {
        std::vector<std::string> words;
        std::string text = RedactAddress(address);
        for (size_t i = 0; i < text.size();) {
            size_t stop = text.find(' ', text[text.find('=', i) + 1] == '\'' ? text.find('\'', text.find('=', i) + 2) : i);
            if (stop == std::string::npos) stop = text.size();
            words.push_back(text.substr(i, stop - i));
            i = stop + 1;
        }
        std::sort(words.begin(), words.end());
        return words;
    };
    using Words = std::vector<std::string>;
    EXPECT_EQ(shown("postgresql://kvz:s3cret@db:5433/az01?sslmode=off&pass%77ord=x"),
              (Words{"dbname=az01", "host=db", "password=***", "port=5433", "sslmode=off", "user=kvz"}));
    EXPECT_EQ(shown("host=db password='a b' dbname='az 01'"), (Words{"dbname='az 01'", "host=db", "password=***"}));
    EXPECT_EQ(RedactAddress("dbname='postgresql://kvz:pw@db/x'"), "dbname='user=kvz password=*** dbname=x host=db'");
    EXPECT_EQ(RedactAddress("postgresql://kvz@db/az01"), "user=kvz dbname=az01 host=db");
    EXPECT_EQ(RedactAddress("/srv/kvz/az01.db"), "/srv/kvz/az01.db");
    EXPECT_EQ(RedactAddress("az01.db"), "az01.db");
    for (const char* hidden : {"host=db password=s3cret dbname", "postgresql://kvz:a/b@db/x", "postgresql://db/x?user=me@corp",
                               "POSTGRESQL://kvz:pw@db/x", "Data Source=srv;Password=x"})
        EXPECT_EQ(RedactAddress(hidden).find_first_of("=@"), std::string::npos) << hidden;
}

}  // namespace
}  // namespace plv::db
