#pragma once
// The data-access layer's one exception: the driver's text, shown to the user on request.
#include "platform/mfc/CException.h"

class SqlException : public CException
{
	DECLARE_DYNAMIC(SqlException, CException)
public:
	explicit SqlException(CString message, int nativeCode = 0, BOOL bBusy = FALSE)
		: CException(std::move(message)), m_nNativeError(nativeCode), m_bBusy(bBusy)
	{
	}
	// Shows the message (cut to what a message box holds) through the interaction interface.
	void ShowError(LPCTSTR caption = nullptr) const;
	int GetNativeError() const { return m_nNativeError; }
	// The database was locked by another writer beyond the busy timeout.
	BOOL IsBusy() const { return m_bBusy; }
	// Refused only because the server's transaction failed at an earlier statement: shown only
	// when no error was shown since the transaction began (that one is the reason).
	void SetFollowsFailure() { m_bFollowsFailure = TRUE; }
	BOOL FollowsFailure() const { return m_bFollowsFailure; }
	// A commit the connection was lost under: whether it took is not known.
	void SetCommitInDoubt() { m_bCommitInDoubt = TRUE; }
	BOOL IsCommitInDoubt() const { return m_bCommitInDoubt; }
	// A row refused because its key (or another unique value) is stored already.
	void SetDuplicateKey() { m_bDuplicateKey = TRUE; }
	BOOL IsDuplicateKey() const { return m_bDuplicateKey; }
	// An error (not a follower) was shown since the current transaction began.
	static BOOL ShownInTransaction();
	static void TransactionBegins();

	CString m_strError() const { return m_strMessage; }

private:
	int m_nNativeError;
	BOOL m_bBusy;
	BOOL m_bFollowsFailure = FALSE;
	BOOL m_bCommitInDoubt = FALSE;
	BOOL m_bDuplicateKey = FALSE;
};

namespace plv::db {
class DbError;
}
// The driver's error as the data-access layer raises it.
SqlException FromDbError(const plv::db::DbError& e);
