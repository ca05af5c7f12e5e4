/*
 * Tells whether a split of a grouped account holds anything, and lists or deletes a split's base
 * plan. Kvz_CentriInUso opens three read-only statements once in Tabelle (the base-plan months,
 * the count of their detail lines and the count of budgets), and Uso rebinds them for each split.
 * Uso checks the split's own percentages before any query and queries only as far as bTutto asks.
 * Descrizione turns the result into a phrase for a question, Kvz_TestePianoBase lists a split's
 * headers through Kvz_FiltraSplit, and Kvz_CancellaPianoBase deletes a plan by id from its three
 * tables.
 */
#include "kvznet/kvzmod/kvzcomponents/Kvz_CentriInUso.h"

#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRigaDett.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseTesta.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "Kvz_CentriInUso";
}  // namespace

// ---- in use ------------------------------------------------------------------------------------

CString Kvz_UsoCentro::Descrizione() const
{
	std::vector<CString> parti;
	if (pianoBase)
		parti.push_back(AfxLoadSourceString(_T("un piano base con importi"), kSource));
	// One budget is spelled out; more are counted, e.g. 2 gives "2 budget".
	if (budget == 1)
		parti.push_back(AfxLoadSourceString(_T("un budget"), kSource));
	else if (budget > 1)
		parti.push_back(CString::Formatted(AfxLoadSourceString(_T("%ld budget"), kSource).GetString(), budget));
	if (percentuale)
		parti.push_back(AfxLoadSourceString(_T("una percentuale di ripartizione"), kSource));
	if (quotaBudget)
		parti.push_back(AfxLoadSourceString(_T("una quota del budget del conto"), kSource));
	CString testo;
	for (size_t i = 0; i < parti.size(); ++i)
		testo += (i == 0 ? _T("") : i + 1 == parti.size() ? _T(" e ") : _T(", ")) + parti[i];
	return testo;
}

struct Kvz_CentriInUso::Tabelle
{
	Kvz_TPianoBaseRighe recR;
	SqlTable righe;
	Kvz_TPianoBaseRigaDett recD;
	SqlTable dettagli;
	DataLng nDettagli;
	Kvz_TBudgetTesta recB;
	SqlTable budget;
	DataLng nBudget;

	// Every cursor is opened and its query defined here, once; Uso only sets parameter values and
	// runs the queries.
	Tabelle(SqlSession* pSession, CObject* pDoc)
		: righe(&recR, pSession, pDoc), dettagli(&recD, pSession, pDoc), budget(&recB, pSession, pDoc)
	{
		righe.Open(FALSE);
		righe.Select(recR.f_Mese);
		righe.Select(recR.f_SaldoContabile);
		righe.Select(recR.f_SaldoPrecedente);
		righe.Select(recR.f_ImportoRateo);
		righe.Select(recR.f_TotaleAssestato);
		righe.AddParam("p1", recR.f_IDPianoBase);
		righe.AddFilterColumn(recR.f_IDPianoBase);
		// A month's detail lines are adjustments typed by a person.
		dettagli.Open(FALSE);
		// Each Query of this cursor leaves the row count in nDettagli, as the budget query does in
		// nBudget.
		dettagli.SelectSqlFun("COUNT(*)", nDettagli);
		dettagli.AddParam("p1", recD.f_IDPianoBase);
		dettagli.AddFilterColumn(recD.f_IDPianoBase);
		// A budget of the split, of any type.
		budget.Open(FALSE);
		budget.SelectSqlFun("COUNT(*)", nBudget);
		budget.AddParam("p1", recB.f_Esercizio);
		budget.AddFilterColumn(recB.f_Esercizio);
		budget.AddParam("p2", recB.f_ContoKvz);
		budget.AddFilterColumn(recB.f_ContoKvz);
		budget.AddParam("p3", recB.f_TipoCentroComm);
		budget.AddFilterColumn(recB.f_TipoCentroComm);
		budget.AddParam("p4", recB.f_CentroCommessa);
		budget.AddFilterColumn(recB.f_CentroCommessa);
	}
	// Closes the three cursors the constructor opened.
	~Tabelle()
	{
		righe.Close();
		dettagli.Close();
		budget.Close();
	}
};

Kvz_CentriInUso::Kvz_CentriInUso(SqlSession* pSession, CObject* pDoc) : m_p(std::make_unique<Tabelle>(pSession, pDoc)) {}

Kvz_CentriInUso::~Kvz_CentriInUso() = default;

Kvz_UsoCentro Kvz_CentriInUso::Uso(const Kvz_TCentriCommesseContiKvz& aSplit, const DataLng& aIDPianoBase, bool bTutto)
{
	Kvz_UsoCentro uso;
	// Used only for their IsZero tests on the split's percentages and the months' amounts.
	const DataPerc perc;
	const DataMon mon;
	// The percentages need no query, and with bTutto false a split already found in use returns at
	// once.
	uso.percentuale = !perc.IsZero(aSplit.f_PercRipartizione);
	uso.quotaBudget = !perc.IsZero(aSplit.f_PercRipartizioneBudget);
	if (uso.InUso() && !bTutto)
		return uso;
	Tabelle& t = *m_p;
	t.budget.SetParamValue("p1", aSplit.f_Esercizio);
	t.budget.SetParamValue("p2", aSplit.f_ContoKvz);
	// The split's kind is passed under the budget's enum tag with the same item value.
	t.budget.SetParamValue("p3", DataEnum(E_KVZ_TIPOCENTROCOMM, aSplit.f_Tipo.GetItemValue()));
	t.budget.SetParamValue("p4", aSplit.f_CentroCommessa);
	t.budget.Query();
	uso.budget = static_cast<long>(t.nBudget);
	// A split with no base-plan header (an id of 0 or less, such as -1) stops after the budget
	// count.
	if ((uso.InUso() && !bTutto) || static_cast<long>(aIDPianoBase) <= 0)
		return uso;
	// Any amount in any month (book balance, prior balance, accrual, adjusted total), or a line typed.
	t.righe.SetParamValue("p1", aIDPianoBase);
	// Months are read only until the first one with a non-zero amount, after which the loop stops.
	for (t.righe.Query(); !t.righe.IsEOF() && !uso.pianoBase; t.righe.MoveNext())
		uso.pianoBase = !mon.IsZero(t.recR.f_SaldoContabile) || !mon.IsZero(t.recR.f_SaldoPrecedente) ||
						!mon.IsZero(t.recR.f_ImportoRateo) || !mon.IsZero(t.recR.f_TotaleAssestato);
	if (!uso.pianoBase)
	{
		// Detail lines are counted only when no month has an amount.
		t.dettagli.SetParamValue("p1", aIDPianoBase);
		t.dettagli.Query();
		uso.pianoBase = static_cast<long>(t.nDettagli) > 0;
	}
	return uso;
}

// ---- an empty base plan ------------------------------------------------------------------------

std::vector<DataLng> Kvz_TestePianoBase(SqlSession* pSession, CObject* pDoc, const DataInt& aAnno, const DataStr& aConto,
										const DataEnum& aTipo, const DataStr& aCentro)
{
	std::vector<DataLng> teste;
	Kvz_TPianoBaseTesta rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(FALSE);
	t.Select(rec.f_IDPianoBase);
	Kvz_FiltraSplit(t, rec, aAnno, aConto, aTipo, aCentro);
	t.AddSortColumn(rec.f_IDPianoBase);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		teste.push_back(rec.f_IDPianoBase);
	return teste;
}

void Kvz_CancellaPianoBase(SqlSession* pSession, const DataLng& aIDPianoBase)
{
	// Detail lines, then months, then the header, each removed with a DELETE keyed by the same id,
	// so the header goes last.
	for (LPCTSTR tabella : {Kvz_TPianoBaseRigaDett::GetStaticName(), Kvz_TPianoBaseRighe::GetStaticName(),
							Kvz_TPianoBaseTesta::GetStaticName()})
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE IDPianoBase = ?", tabella), {&aIDPianoBase});
}
