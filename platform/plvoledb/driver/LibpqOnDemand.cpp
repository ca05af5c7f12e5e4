// The libpq functions the driver calls, each loading libpq at its first call. libpq brings some
// twenty libraries with it (TLS, Kerberos, LDAP) whose loading and relocation cost every kvz
// process a few milliseconds: a company on SQLite, or `kvz --help`, now never loads them.
// Hidden, so that each library or program linking the driver binds its own calls here, and
// libpq's own calls to its functions never come back here. A function the driver starts to
// call needs its line below.
#include <dlfcn.h>

#include <string>

#include "platform/plvoledb/driver/Driver.h"

#pragma GCC visibility push(hidden)
#include <libpq-fe.h>
#pragma GCC visibility pop

namespace {

const char* const kLibpq = "libpq.so.5";

void* Libpq()
{
	static void* const handle = [] {
		void* h = dlopen(kLibpq, RTLD_NOW | RTLD_LOCAL);
		if (!h)
		{
			const char* why = dlerror();
			throw plv::db::DbError(std::string("the PostgreSQL client library cannot be loaded: ") +
								   (why ? why : kLibpq));
		}
		return h;
	}();
	return handle;
}

template <typename F>
F Real(const char* name)
{
	void* sym = dlsym(Libpq(), name);
	if (!sym)
		throw plv::db::DbError(std::string("the PostgreSQL client library has no ") + name);
	return reinterpret_cast<F>(sym);
}

}  // namespace

// Looked up once: a failed lookup throws and is tried again at the next call.
#define PLV_LIBPQ_CALL(name, ...)                                    \
	static const auto real = Real<decltype(&name)>(#name); \
	return real(__VA_ARGS__)

extern "C" {

PGconn* PQconnectdb(const char* conninfo)
{
	PLV_LIBPQ_CALL(PQconnectdb, conninfo);
}
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname)
{
	PLV_LIBPQ_CALL(PQconnectdbParams, keywords, values, expand_dbname);
}
void PQfinish(PGconn* conn)
{
	PLV_LIBPQ_CALL(PQfinish, conn);
}
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg)
{
	PLV_LIBPQ_CALL(PQconninfoParse, conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption* connOptions)
{
	PLV_LIBPQ_CALL(PQconninfoFree, connOptions);
}
char* PQhost(const PGconn* conn)
{
	PLV_LIBPQ_CALL(PQhost, conn);
}
char* PQport(const PGconn* conn)
{
	PLV_LIBPQ_CALL(PQport, conn);
}
ConnStatusType PQstatus(const PGconn* conn)
{
	PLV_LIBPQ_CALL(PQstatus, conn);
}
PGTransactionStatusType PQtransactionStatus(const PGconn* conn)
{
	PLV_LIBPQ_CALL(PQtransactionStatus, conn);
}
char* PQerrorMessage(const PGconn* conn)
{
	PLV_LIBPQ_CALL(PQerrorMessage, conn);
}
PQnoticeReceiver PQsetNoticeReceiver(PGconn* conn, PQnoticeReceiver proc, void* arg)
{
	PLV_LIBPQ_CALL(PQsetNoticeReceiver, conn, proc, arg);
}
PGresult* PQexec(PGconn* conn, const char* query)
{
	PLV_LIBPQ_CALL(PQexec, conn, query);
}
PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes)
{
	PLV_LIBPQ_CALL(PQprepare, conn, stmtName, query, nParams, paramTypes);
}
PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
						 const int* paramLengths, const int* paramFormats, int resultFormat)
{
	PLV_LIBPQ_CALL(PQexecPrepared, conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}
int PQsendQuery(PGconn* conn, const char* query)
{
	PLV_LIBPQ_CALL(PQsendQuery, conn, query);
}
int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
					  const char* const* paramValues, const int* paramLengths, const int* paramFormats,
					  int resultFormat)
{
	PLV_LIBPQ_CALL(PQsendQueryParams, conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
				   resultFormat);
}
int PQsendPrepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes)
{
	PLV_LIBPQ_CALL(PQsendPrepare, conn, stmtName, query, nParams, paramTypes);
}
int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
						const int* paramLengths, const int* paramFormats, int resultFormat)
{
	PLV_LIBPQ_CALL(PQsendQueryPrepared, conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
				   resultFormat);
}
PGresult* PQgetResult(PGconn* conn)
{
	PLV_LIBPQ_CALL(PQgetResult, conn);
}
int PQenterPipelineMode(PGconn* conn)
{
	PLV_LIBPQ_CALL(PQenterPipelineMode, conn);
}
int PQexitPipelineMode(PGconn* conn)
{
	PLV_LIBPQ_CALL(PQexitPipelineMode, conn);
}
int PQpipelineSync(PGconn* conn)
{
	PLV_LIBPQ_CALL(PQpipelineSync, conn);
}
int PQputCopyData(PGconn* conn, const char* buffer, int nbytes)
{
	PLV_LIBPQ_CALL(PQputCopyData, conn, buffer, nbytes);
}
int PQputCopyEnd(PGconn* conn, const char* errormsg)
{
	PLV_LIBPQ_CALL(PQputCopyEnd, conn, errormsg);
}
ExecStatusType PQresultStatus(const PGresult* res)
{
	PLV_LIBPQ_CALL(PQresultStatus, res);
}
char* PQresultErrorMessage(const PGresult* res)
{
	PLV_LIBPQ_CALL(PQresultErrorMessage, res);
}
char* PQresultErrorField(const PGresult* res, int fieldcode)
{
	PLV_LIBPQ_CALL(PQresultErrorField, res, fieldcode);
}
int PQntuples(const PGresult* res)
{
	PLV_LIBPQ_CALL(PQntuples, res);
}
int PQnfields(const PGresult* res)
{
	PLV_LIBPQ_CALL(PQnfields, res);
}
char* PQfname(const PGresult* res, int field_num)
{
	PLV_LIBPQ_CALL(PQfname, res, field_num);
}
Oid PQftype(const PGresult* res, int field_num)
{
	PLV_LIBPQ_CALL(PQftype, res, field_num);
}
char* PQcmdStatus(PGresult* res)
{
	PLV_LIBPQ_CALL(PQcmdStatus, res);
}
char* PQcmdTuples(PGresult* res)
{
	PLV_LIBPQ_CALL(PQcmdTuples, res);
}
char* PQgetvalue(const PGresult* res, int tup_num, int field_num)
{
	PLV_LIBPQ_CALL(PQgetvalue, res, tup_num, field_num);
}
int PQgetlength(const PGresult* res, int tup_num, int field_num)
{
	PLV_LIBPQ_CALL(PQgetlength, res, tup_num, field_num);
}
int PQgetisnull(const PGresult* res, int tup_num, int field_num)
{
	PLV_LIBPQ_CALL(PQgetisnull, res, tup_num, field_num);
}
PGresult* PQdescribePrepared(PGconn* conn, const char* stmt)
{
	PLV_LIBPQ_CALL(PQdescribePrepared, conn, stmt);
}
void PQclear(PGresult* res)
{
	PLV_LIBPQ_CALL(PQclear, res);
}
void PQfreemem(void* ptr)
{
	PLV_LIBPQ_CALL(PQfreemem, ptr);
}

}  // extern "C"
