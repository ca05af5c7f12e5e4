// The libpq functions the driver calls, each bound at libpq's loading, which comes with the
// first call of any of them. libpq brings some twenty libraries with it (TLS, Kerberos, LDAP)
// whose loading and relocation cost every kvz process a few milliseconds: a company on SQLite,
// or `kvz --help`, now never loads them.
// Hidden, so that each library or program linking the driver binds its own calls here, and
// libpq's own calls to its functions never come back here. A function the driver starts to
// call needs its line in the list below.
#include <dlfcn.h>

#include <string>

#include "platform/plvoledb/driver/Driver.h"

#pragma GCC visibility push(hidden)
#include <libpq-fe.h>
#pragma GCC visibility pop

// Each function: its result, name, parameters and the arguments passing them on.
#define PLV_LIBPQ_FUNCTIONS(X) \
	X(PGconn*, PQconnectdb, (const char* conninfo), (conninfo)) \
	X(PGconn*, PQconnectStartParams, (const char* const* keywords, const char* const* values, int expand_dbname), \
	  (keywords, values, expand_dbname)) \
	X(PostgresPollingStatusType, PQconnectPoll, (PGconn* conn), (conn)) \
	X(int, PQsocket, (const PGconn* conn), (conn)) \
	X(PGconn*, PQconnectdbParams, (const char* const* keywords, const char* const* values, int expand_dbname), (keywords, values, expand_dbname)) \
	X(void, PQfinish, (PGconn* conn), (conn)) \
	X(PQconninfoOption*, PQconninfoParse, (const char* conninfo, char** errmsg), (conninfo, errmsg)) \
	X(void, PQconninfoFree, (PQconninfoOption* connOptions), (connOptions)) \
	X(char*, PQhost, (const PGconn* conn), (conn)) \
	X(char*, PQport, (const PGconn* conn), (conn)) \
	X(ConnStatusType, PQstatus, (const PGconn* conn), (conn)) \
	X(PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn)) \
	X(char*, PQerrorMessage, (const PGconn* conn), (conn)) \
	X(PQnoticeReceiver, PQsetNoticeReceiver, (PGconn* conn, PQnoticeReceiver proc, void* arg), (conn, proc, arg)) \
	X(PGresult*, PQexec, (PGconn* conn, const char* query), (conn, query)) \
	X(PGresult*, PQprepare, (PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes), (conn, stmtName, query, nParams, paramTypes)) \
	X(PGresult*, PQexecPrepared, (PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues, const int* paramLengths, const int* paramFormats, int resultFormat), (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat)) \
	X(int, PQsendQuery, (PGconn* conn, const char* query), (conn, query)) \
	X(int, PQsendQueryParams, (PGconn* conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues, const int* paramLengths, const int* paramFormats, int resultFormat), (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat)) \
	X(int, PQsendPrepare, (PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes), (conn, stmtName, query, nParams, paramTypes)) \
	X(int, PQsendQueryPrepared, (PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues, const int* paramLengths, const int* paramFormats, int resultFormat), (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat)) \
	X(PGresult*, PQgetResult, (PGconn* conn), (conn)) \
	X(int, PQisBusy, (PGconn* conn), (conn)) \
	X(int, PQconsumeInput, (PGconn* conn), (conn)) \
	X(int, PQflush, (PGconn* conn), (conn)) \
	X(int, PQenterPipelineMode, (PGconn* conn), (conn)) \
	X(int, PQexitPipelineMode, (PGconn* conn), (conn)) \
	X(int, PQpipelineSync, (PGconn* conn), (conn)) \
	X(int, PQputCopyData, (PGconn* conn, const char* buffer, int nbytes), (conn, buffer, nbytes)) \
	X(int, PQputCopyEnd, (PGconn* conn, const char* errormsg), (conn, errormsg)) \
	X(ExecStatusType, PQresultStatus, (const PGresult* res), (res)) \
	X(char*, PQresultErrorMessage, (const PGresult* res), (res)) \
	X(char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode)) \
	X(int, PQntuples, (const PGresult* res), (res)) \
	X(int, PQnfields, (const PGresult* res), (res)) \
	X(char*, PQfname, (const PGresult* res, int field_num), (res, field_num)) \
	X(Oid, PQftype, (const PGresult* res, int field_num), (res, field_num)) \
	X(char*, PQcmdStatus, (PGresult* res), (res)) \
	X(char*, PQcmdTuples, (PGresult* res), (res)) \
	X(char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num)) \
	X(int, PQgetlength, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num)) \
	X(int, PQgetisnull, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num)) \
	X(PGresult*, PQdescribePrepared, (PGconn* conn, const char* stmt), (conn, stmt)) \
	X(void, PQclear, (PGresult* res), (res)) \
	X(void, PQfreemem, (void* ptr), (ptr))

namespace {

const char* const kLibpq = "libpq.so.5";

struct Functions
{
#define PLV_LIBPQ_MEMBER(result, name, params, args) decltype(&::name) name = nullptr;
	PLV_LIBPQ_FUNCTIONS(PLV_LIBPQ_MEMBER)
#undef PLV_LIBPQ_MEMBER
};

// All looked up at once, with the library; a library that cannot be loaded is tried again at
// the next call.
const Functions& Libpq()
{
	static const Functions functions = [] {
		void* h = dlopen(kLibpq, RTLD_NOW | RTLD_LOCAL);
		if (!h)
		{
			const char* why = dlerror();
			throw plv::db::DbError(std::string("the PostgreSQL client library cannot be loaded: ") +
								   (why ? why : kLibpq));
		}
		Functions f;
#define PLV_LIBPQ_RESOLVE(result, name, params, args) f.name = reinterpret_cast<decltype(&::name)>(dlsym(h, #name));
		PLV_LIBPQ_FUNCTIONS(PLV_LIBPQ_RESOLVE)
#undef PLV_LIBPQ_RESOLVE
		return f;
	}();
	return functions;
}

template <typename F>
F Bound(F function, const char* name)
{
	if (!function)
		throw plv::db::DbError(std::string("the PostgreSQL client library has no ") + name);
	return function;
}

}  // namespace

extern "C" {
#define PLV_LIBPQ_STUB(result, name, params, args) \
	result name params \
	{ \
		return Bound(Libpq().name, #name) args; \
	}
PLV_LIBPQ_FUNCTIONS(PLV_LIBPQ_STUB)
#undef PLV_LIBPQ_STUB
}  // extern "C"
