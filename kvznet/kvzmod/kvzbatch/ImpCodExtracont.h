#pragma once
// Imports extra-accounting codes and their monthly formulas from a fixed-width text file (see
// RigaCodExtracont.h): a new code takes the description of its first line, an existing one
// keeps its own; each line writes one formula of one month. A line that cannot be read is
// refused, named in the messages, and the import goes on with the next one.
#include <map>
#include <string>

#include "platform/plvges/FormViews.h"

class CLineFile;
class Kvz_TCodExtracontabili;
class Kvz_TCodExtracontabiliTesta;
class SqlTable;

class Kvz_CImpCodExtracontDoc : public CAbstractFormDoc
{
	DECLARE_DYNCREATE(Kvz_CImpCodExtracontDoc, CAbstractFormDoc)
	DECLARE_MESSAGE_MAP()
public:
	Kvz_CImpCodExtracontDoc();
	~Kvz_CImpCodExtracontDoc() override;

	BOOL OnAttachData() override;
	void OnBatchExecute() override;
	void DisableControlsForBatch() override {}

	DataStr m_FileCodici;
	DataStr m_StatoElab;
	DataLng m_Contatore;  // lines read by the last run
	long m_nImportate = 0;  // of which imported
	long m_nScartate = 0;   // and refused (blank lines are neither)
	bool m_bErroreDb = false;  // a write the database refused: nothing is kept

protected:
	void OnSfoglia();
	void ImportaCodici(CLineFile& file);
	// The uses the imported codes' formulas make, counted again from their stored months.
	BOOL RicontaImportati();
	// A code's head as a line names it: made, with its twelve months, when new; else kept but for
	// a missing description.
	void ScriviTesta(SqlTable& teste, Kvz_TCodExtracontabiliTesta& testa, SqlTable& mesi, Kvz_TCodExtracontabili& mese,
					 const DataInt& aEsercizio, const DataStr& aCodice, const CString& strDescrizione);

private:
	// The codes the run wrote formulas of, by year and as compared (case aside).
	std::map<int, std::map<std::string, CString>> m_Importati;
};

class Kvz_CImpCodExtracontView : public CMasterFormView
{
	DECLARE_DYNCREATE(Kvz_CImpCodExtracontView, CMasterFormView)
public:
	Kvz_CImpCodExtracontView() : CMasterFormView(_T("ImpCodExtracont"), 31806) {}
	void BuildDataControlLinks() override;
};
