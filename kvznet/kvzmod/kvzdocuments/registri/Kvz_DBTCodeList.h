#pragma once
// The master buffer the code-list registers share: the record is read by its whole key, the
// key columns are checked in order, each with its own message, and stay read-only in edit
// mode; the register names the columns a search may use.
#include <set>
#include <vector>

#include "platform/plvges/DBTObject.h"

class Kvz_DBTCodeList : public DBTMaster
{
	DECLARE_DYNAMIC(Kvz_DBTCodeList, DBTMaster)
public:
	struct KeyCheck
	{
		LPCTSTR column;
		LPCTSTR missing;  // the localisable message of an empty value
	};

	Kvz_DBTCodeList(CRuntimeClass* pRecordClass, CAbstractFormDoc* pDocument, const CString& strName,
					std::vector<KeyCheck> checks, std::vector<LPCTSTR> findable);

protected:
	void OnDefineQuery() override;
	void OnPrepareQuery() override;
	void OnEnableControlsForFind() override;
	// The code stays: a new code is a new record.
	void OnDisableControlsForEdit() override;
	BOOL OnCheckPrimaryKey() override;

	DataObj& Column(LPCTSTR szColumn) const;

private:
	std::vector<KeyCheck> m_Checks;
	std::vector<LPCTSTR> m_Findable;
};

// The names of what still uses a code, "a, b, c e altri N" past the first ten.
CString Kvz_ElencoUtilizzatori(const std::set<CString>& utilizzatori);
// A delete of a code still in use asks first (the question names the users): TRUE when nothing
// uses it or the answer is yes; a question nobody answers deletes nothing.
BOOL Kvz_ConfermaCancellazioneInUso(const CString& domanda);
