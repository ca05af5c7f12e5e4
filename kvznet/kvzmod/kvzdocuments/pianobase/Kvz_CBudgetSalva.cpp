// Saving a budget: its checks, the financial budget rebuilt, and the budget carried to the
// parent accounts' budgets and to the budgets of the account's cost centres and jobs. The
// carrying writes on the document's updatable session inside the save's transaction: a save
// that fails leaves the other budgets as they were, so a retry carries its change once.
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "kvznet/kvzmod/kvzcomponents/GestIds.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CBudgetDoc.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CSelezBudgetDoc.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaErrori.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CentroDelConto.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"

namespace {
const char* const kSource = "DeBudget";

CString Testo(LPCTSTR szTesto)
{
	return AfxLoadSourceString(szTesto, kSource);
}

// The six amounts of a financial row, and their values as loaded.
DataMon* Importi(Kvz_TBudgetFinanzRighe& r, int i)
{
	DataMon* importi[] = {&r.f_ImportoMese,			&r.f_ImpostaMese,		  &r.f_ImportoMeseAnnoPrec,
						  &r.f_ImpostaMeseAnnoPrec, &r.f_ImportoMeseAnnoSucc, &r.f_ImpostaMeseAnnoSucc};
	return importi[i];
}

const DataMon& Vecchio(const Kvz_TEnhBudgetFinanzRighe& r, int i)
{
	const DataMon* vecchi[] = {&r.l_OldImportoMese,			&r.l_OldImpostaMese,		  &r.l_OldImportoMeseAnnoPrec,
							   &r.l_OldImpostaMeseAnnoPrec, &r.l_OldImportoMeseAnnoSucc, &r.l_OldImpostaMeseAnnoSucc};
	return *vecchi[i];
}

// The rows of one budget (or financial budget), with a key filter on its id and the month.
template <class Rec>
class RigheDi
{
public:
	// Opens the table for writing, filtered on the id column given by pId and on the month through
	// parameters p1 and p2, so that Modifica only has to set the two values and query again.
	RigheDi(SqlSession* pSession, CObject* pDoc, DataLng Rec::*pId) : m_Table(&m_Rec, pSession, pDoc), m_pId(pId)
	{
		m_Table.Open(TRUE);
		m_Table.SelectAll();
		m_Table.AddParam("p1", m_Rec.*m_pId);
		m_Table.AddFilterColumn(m_Rec.*m_pId);
		m_Table.AddParam("p2", m_Rec.f_Mese);
		m_Table.AddFilterColumn(m_Rec.f_Mese);
	}
	// The months the budget has.
	std::vector<int> Mesi(const DataLng& aId)
	{
		// Reads on a second, read-only table over the same session, so the listing never moves the
		// edit cursor of m_Table; the months come sorted, and a month with two rows is listed
		// twice.
		std::vector<int> mesi;
		Rec rec;
		SqlTable t(&rec, m_Table.GetSqlSession(), nullptr);
		t.Open(FALSE);
		t.Select(rec.f_Mese);
		t.AddParam("p1", rec.*m_pId);
		t.AddFilterColumn(rec.*m_pId);
		t.AddSortColumn(rec.f_Mese);
		t.SetParamValue("p1", aId);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			mesi.push_back(rec.f_Mese);
		return mesi;
	}
	// The row of the month, ready for the change.
	Rec& Modifica(const DataLng& aId, int nMese)
	{
		// Queries the single row of the id and month and puts it in edit mode; the record returned
		// is the table's bound m_Rec, so the caller changes it and calls Scrivi before the next
		// Modifica or Nuova reuses it.
		m_Table.SetParamValue("p1", aId);
		m_Table.SetParamValue("p2", DataInt(nMese));
		m_Table.Query();
		m_Table.Edit();
		return m_Rec;
	}
	Rec& Nuova()
	{
		// Starts a new row in m_Rec; the caller fills every key field and then calls Scrivi.
		m_Table.AddNew();
		return m_Rec;
	}
	void Scrivi() { m_Table.Update(); }

private:
	// Declared before m_Table on purpose: members are built in declaration order, and m_Table is
	// built with the address of m_Rec, which must already exist.
	Rec m_Rec;
	SqlTable m_Table;
	DataLng Rec::*m_pId;
};
}  // namespace

// ---- look-ups ----------------------------------------------------------------------------------

DataLng Kvz_TrovaBudget(SqlSession* pSession, CObject* pDocument, const Kvz_ChiaveBudget& aChiave,
						DataLng* pIDBudgetFinanz)
{
	// Filters on year, budget type, account and centre/job; the centre type and an excluded id are
	// added as filters only when the key carries them. The sort by id makes the lowest id win if
	// the key matches more than one budget; with no match an empty id is returned and
	// pIDBudgetFinanz is left as it was.
	Kvz_TBudgetTesta rec;
	SqlTable t(&rec, pSession, pDocument);
	t.Open(FALSE);
	t.Select(rec.f_IDBudget);
	t.Select(rec.f_IDBudgetFinanz);
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_TipoBudget);
	t.AddFilterColumn(rec.f_TipoBudget);
	t.AddParam("p3", rec.f_ContoKvz);
	t.AddFilterColumn(rec.f_ContoKvz);
	t.AddParam("p4", rec.f_CentroCommessa);
	t.AddFilterColumn(rec.f_CentroCommessa);
	if (aChiave.pTipoCentroComm)
	{
		t.AddParam("p5", rec.f_TipoCentroComm);
		t.AddFilterColumn(rec.f_TipoCentroComm);
	}
	if (aChiave.pEscluso)
	{
		t.AddParam("p6", rec.f_IDBudget);
		// The "<>" filter keeps a budget from finding itself, as when a new budget's id is already
		// assigned.
		t.AddFilterColumn(rec.f_IDBudget, _T("<>"));
	}
	t.AddSortColumn(rec.f_IDBudget);
	t.SetParamValue("p1", aChiave.esercizio);
	t.SetParamValue("p2", aChiave.tipoBudget);
	t.SetParamValue("p3", aChiave.conto);
	t.SetParamValue("p4", aChiave.centroCommessa);
	if (aChiave.pTipoCentroComm)
		t.SetParamValue("p5", *aChiave.pTipoCentroComm);
	if (aChiave.pEscluso)
		t.SetParamValue("p6", *aChiave.pEscluso);
	t.Query();
	if (t.IsEOF())
		return DataLng();
	if (pIDBudgetFinanz)
		*pIDBudgetFinanz = rec.f_IDBudgetFinanz;
	return rec.f_IDBudget;
}

// Adds to the maps rather than replacing, so callers can sum several budgets into them, and two
// rows of one month add up; a budget with no financial id contributes its months only.
void Kvz_LeggiImportiBudget(SqlSession* pSession, CObject* pDocument, const Kvz_TBudgetTesta& aBudget,
							std::map<int, double>& aMesi, std::map<int, std::array<double, 6>>& aFinanz)
{
	{
		Kvz_TBudgetRighe rec;
		SqlTable t(&rec, pSession, pDocument);
		t.Open(FALSE);
		t.Select(rec.f_Mese);
		t.Select(rec.f_ImportoMese);
		t.AddParam("p1", rec.f_IDBudget);
		t.AddFilterColumn(rec.f_IDBudget);
		t.SetParamValue("p1", aBudget.f_IDBudget);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			aMesi[rec.f_Mese] += rec.f_ImportoMese;
	}
	if (aBudget.f_IDBudgetFinanz.IsEmpty())
		return;
	Kvz_TBudgetFinanzRighe rec;
	SqlTable t(&rec, pSession, pDocument);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p1", rec.f_IDBudgetFinanz);
	t.AddFilterColumn(rec.f_IDBudgetFinanz);
	t.SetParamValue("p1", aBudget.f_IDBudgetFinanz);
	// The map creates a month's array on first use with all six amounts zero; the index k follows
	// the column order of Importi, e.g. k = 4 is the next-year amount.
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		for (int k = 0; k < 6; ++k)
			aFinanz[rec.f_Mese][static_cast<size_t>(k)] += *Importi(rec, k);
}

namespace {
// What a budget carried into a level's financial budget taken off it.
CString TogliFinanzDalLivello(CBaseDocument* pDocument, SqlSession* pSession, const DataLng& idFinanz,
							  std::map<int, std::array<double, 6>>& finanz)
{
	// With no financial budget at the level, or nothing to take off, the level is left untouched
	// and no refusal is given.
	if (idFinanz.IsEmpty() || finanz.empty())
		return CString();
	Jex_TUBudgetFinanzTesta fin(pDocument);
	// The header is read with a lock: a missing header means nothing was carried there, while any
	// result other than found or not found means another user holds it.
	const TableReader::FindResult esito = fin.FindRecord(idFinanz, TRUE);
	if (esito == TableReader::NOT_FOUND)
		return CString();
	if (esito != TableReader::FOUND)
		return AfxLoadSourceString(_T("Il budget finanziario e' in uso da un altro utente."), kSource);
	Kvz_TotaliFinanz totali;
	RigheDi<Kvz_TBudgetFinanzRighe> righeFin(pSession, pDocument, &Kvz_TBudgetFinanzRighe::f_IDBudgetFinanz);
	// Every month row of the level is rewritten, not just the carried ones, so the totals gathered
	// here cover the whole financial budget before they go to its header.
	for (int nMese : righeFin.Mesi(idFinanz))
	{
		Kvz_TBudgetFinanzRighe& r = righeFin.Modifica(idFinanz, nMese);
		// count is checked first because finanz[nMese] would otherwise insert a zero month.
		// Example: a row with 500 in month 3 and 200 carried there keeps 300.
		if (finanz.count(nMese))
			for (int k = 0; k < 6; ++k)
				*Importi(r, k) = DataMon(double(*Importi(r, k)) - finanz[nMese][static_cast<size_t>(k)]);
		totali.Aggiungi(r);
		righeFin.Scrivi();
	}
	Kvz_TBudgetFinanzTesta* pFin = fin.GetRecord();
	pFin->f_DataUltModifica = AfxGetApplicationDate();
	totali.Scrivi(*pFin);
	const BOOL bScritto = fin.UpdateRecord();
	fin.UnlockAll();
	if (!bScritto)
		return AfxLoadSourceString(_T("Il budget finanziario e' in uso da un altro utente."), kSource);
	return CString();
}
}  // namespace

// Reads the amounts of the budget being removed, then walks up the parents in the account
// register, taking them off each level's budget and financial budget and renewing that account's
// budget shares; the first refusal stops the walk and its text is returned.
CString Kvz_TogliBudgetDaiLivelli(CBaseDocument* pDocument, SqlSession* pSession, const Kvz_TBudgetTesta& aBudget)
{
	std::map<int, double> mesi;
	std::map<int, std::array<double, 6>> finanz;
	Kvz_LeggiImportiBudget(pSession, pDocument, aBudget, mesi, finanz);
	// A cost centre's budget goes first to its account's own.
	Kvz_TRAnagContiKvz conti(pDocument);
	conti.SetSqlSession(pSession);
	auto padreDi = [&](const DataStr& aConto) {
		return conti.FindRecord(aBudget.f_Esercizio, aConto) == TableReader::FOUND ? conti.GetRecord()->f_ContoKvzPadre
																					: DataStr();
	};
	// Type 0 with an empty centre/job makes the look-up find each level's own account budget,
	// never one of its centres' budgets.
	const DataEnum nessunCentro(E_KVZ_TIPOCENTROCOMM, 0);
	// A register whose parents loop back is walked once.
	std::set<CString> visti;
	// The next parent is taken in the loop step, so a level without a budget is skipped but its
	// parents are still reached.
	for (DataStr padre = aBudget.f_CentroCommessa.IsEmpty() ? padreDi(aBudget.f_ContoKvz) : aBudget.f_ContoKvz;
		 !padre.IsEmpty() && visti.insert(padre.GetString()).second; padre = padreDi(padre))
	{
		DataLng idFinanz;
		const Kvz_ChiaveBudget chiave{aBudget.f_Esercizio, aBudget.f_TipoBudget, padre, DataStr(), &nessunCentro};
		const DataLng id = Kvz_TrovaBudget(pSession, pDocument, chiave, &idFinanz);
		if (id.IsEmpty())
			continue;  // nothing was carried there
		Jex_TUBudgetTesta testa(pDocument);
		// The level's header is held locked while its month rows change; if it cannot be had, the
		// level is left as it was and the refusal names its id.
		if (testa.FindRecord(id, TRUE) != TableReader::FOUND)
			return CString::Formatted(AfxLoadSourceString(_T("Il budget %ld e' in uso da un altro utente."), kSource).GetString(),
									  long(id));
		RigheDi<Kvz_TBudgetRighe> righe(pSession, pDocument, &Kvz_TBudgetRighe::f_IDBudget);
		// Only months present both in the level and in the removed budget change; e.g. a level
		// with 1000 in month 5 and 300 removed keeps 700.
		for (int nMese : righe.Mesi(id))
			if (mesi.count(nMese))
			{
				Kvz_TBudgetRighe& r = righe.Modifica(id, nMese);
				r.f_ImportoMese = DataMon(double(r.f_ImportoMese) - mesi[nMese]);
				righe.Scrivi();
			}
		testa.UnlockAll();
		// The financial part is taken off after the budget header is released; its own header is
		// locked inside.
		const CString rifiuto = TogliFinanzDalLivello(pDocument, pSession, idFinanz, finanz);
		if (!rifiuto.IsEmpty())
			return rifiuto;
		// The account's budget moved: its budget shares follow it.
		const CString quote = Kvz_RinnovaQuoteBudget(pDocument, pSession, aBudget.f_Esercizio, padre);
		if (!quote.IsEmpty())
			return quote;
	}
	return CString();
}

// Takes the budget type from this document and searches on the updatable session; SQL errors are
// not caught, so inside a save they reach the caller and the transaction.
DataLng Kvz_CBudgetDoc::CercaBudgetSql(const DataInt& aEsercizio, const DataStr& aConto, DataLng& aIDBudgetFinanz,
									   const DataStr& aCentroCommessa, const DataEnum* pTipoCentroComm)
{
	Kvz_ChiaveBudget chiave{aEsercizio, GetTesta()->f_TipoBudget, aConto, aCentroCommessa, pTipoCentroComm};
	return Kvz_TrovaBudget(GetUpdatableSqlSession(), this, chiave, &aIDBudgetFinanz);
}

DataLng Kvz_CBudgetDoc::CercaBudget(const DataStr& aConto, DataLng& aIDBudgetFinanz, const DataStr& aCentroCommessa,
									const DataEnum& aTipoCentroComm)
{
	try
	{
		// A failed search is reported and gives an empty id, the same as no budget found.
		return CercaBudgetSql(GetTesta()->f_Esercizio, aConto, aIDBudgetFinanz, aCentroCommessa, &aTipoCentroComm);
	}
	catch (const SqlException& e)
	{
		MostraErroreSql(e, "Kvz_CBudgetDoc::CercaBudget", kSource);
		return DataLng();
	}
}

DataLng Kvz_CBudgetDoc::CercaBudget()
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	DataLng idFinanz;
	try
	{
		// Looks for the same account, centre/job and centre type in the previous year; its
		// financial id is read but dropped.
		return CercaBudgetSql(DataInt(pTesta->f_Esercizio - 1), pTesta->f_ContoKvz, idFinanz, pTesta->f_CentroCommessa,
							  &pTesta->f_TipoCentroComm);
	}
	catch (const SqlException& e)
	{
		MostraErroreSql(e, "Kvz_CBudgetDoc::CercaBudget", kSource);
		return DataLng();
	}
}

// ---- checks ------------------------------------------------------------------------------------

BOOL Kvz_CBudgetDoc::ControllaMesi()
{
	// The first row whose month is outside 1 to 12 becomes the current row and is refused with its
	// 1-based number, e.g. the third row gives "riga 3".
	for (int i = 0; i < m_pDBTBudgetRighe->GetSize(); ++i)
	{
		const int nMese = m_pDBTBudgetRighe->GetRiga(i)->f_Mese;
		if (nMese >= 1 && nMese <= 12)
			continue;
		m_pDBTBudgetRighe->SetCurrentRow(i);
		return Rifiuta(CString::Formatted(Testo(_T("Il mese indicato alla riga %d non e' valido.")).GetString(), i + 1),
					   IDC_BDG_RIGHE_MESE);
	}
	return TRUE;
}

// Checks the year and account, the uniqueness of a new budget, the months, and, when asked, that
// the months add up to the header's total.
BOOL Kvz_CBudgetDoc::Controlli(const DataBool& aControllaTotali)
{
	Kvz_TBudgetTesta* pTesta = GetTesta();
	if (pTesta->f_Esercizio.IsEmpty())
		return Rifiuta(Testo(_T("Indicare l'esercizio.")), IDC_BDG_ESERCIZIO);
	if (pTesta->f_ContoKvz.IsEmpty())
		return Rifiuta(Testo(_T("Indicare il conto raggruppato.")), IDC_BDG_CONTO);
	// Only a new budget can clash with one already saved; in edit mode the key is the one it was
	// loaded with.
	if (GetFormMode() == NEW)
	{
		try
		{
			Kvz_ChiaveBudget chiave{pTesta->f_Esercizio, pTesta->f_TipoBudget, pTesta->f_ContoKvz,
									pTesta->f_CentroCommessa};
			// Its own id is excluded, so an id already assigned does not count as the duplicate.
			chiave.pEscluso = &pTesta->f_IDBudget;
			if (!Kvz_TrovaBudget(GetUpdatableSqlSession(), this, chiave).IsEmpty())
				return Rifiuta(
					Testo(_T("Esiste gia' un budget di questo tipo legato a questo conto e centro/commessa.")),
					IDC_BDG_CONTO);
		}
		catch (const SqlException& e)
		{
			// Not knowing whether it exists is no licence to write a second one.
			MostraErroreSql(e, "Kvz_CBudgetDoc::Controlli", kSource);
			return Rifiuta(Testo(_T("Impossibile verificare se il budget esiste gia': non salvato.")), IDC_BDG_CONTO);
		}
	}
	if (!ControllaMesi())
		return FALSE;
	if (!aControllaTotali)
		return TRUE;
	// With distribution by formula, totTesta stays empty and the total check is skipped, as it
	// also is when the chosen header total is empty.
	DataMon totTesta;
	if (m_bPerTotale)
		totTesta = pTesta->f_TotBudget;
	else if (m_bPerTrimestre)
		totTesta = pTesta->f_TotTrimestre1 + pTesta->f_TotTrimestre2 + pTesta->f_TotTrimestre3 + pTesta->f_TotTrimestre4;
	DataMon totMesi;
	for (int i = 0; i < m_pDBTBudgetRighe->GetSize(); ++i)
		totMesi += m_pDBTBudgetRighe->GetRiga(i)->f_ImportoMese;
	// Example: a header of 1200 against months adding up to 1100 is refused and both figures are
	// shown; equal figures within the money epsilon pass.
	if (totTesta.IsEmpty() || std::fabs(totTesta - totMesi) < GetMonEpsilon())
		return TRUE;
	return Rifiuta(CString::Formatted(Testo(_T("Il totale dei mesi (%s) non coincide con il totale della testa (%s).")).GetString(),
									  totMesi.Str().GetString(), totTesta.Str().GetString()),
				   0);
}

// Adds one row for each month from 1 to 12; for a type other than the reference one, each row
// takes the VAT code and payment terms of the reference budget's row for the same month.
BOOL Kvz_CBudgetDoc::PreparaRigheBudget()
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	// Type 0 is the reference type; it has no other budget to copy codes from, so it skips the
	// checks too.
	const bool bRiferimento = pTesta->f_TipoBudget.GetItemValue() == 0;
	if (!bRiferimento && !Controlli(DataBool(FALSE)))
		return FALSE;
	// Budgets of the other types take VAT codes and payment terms from the reference type's.
	DataLng idRiferimento;
	if (!bRiferimento)
		try
		{
			const Kvz_ChiaveBudget chiave{pTesta->f_Esercizio, DataEnum(E_KVZ_TIPOBUDGET, 0), pTesta->f_ContoKvz,
										  pTesta->f_CentroCommessa};
			// A failed search is reported and leaves idRiferimento empty, so the rows are still
			// added, just without codes.
			idRiferimento = Kvz_TrovaBudget(GetReadOnlySqlSession(), this, chiave);
		}
		catch (const SqlException& e)
		{
			MostraErroreSql(e, "Kvz_CBudgetDoc::PreparaRigheBudget", kSource);
		}
	Jex_TRBudgetRighe righeRif(this);
	for (int nMese = 1; nMese <= 12; ++nMese)
	{
		auto* pRiga = static_cast<Kvz_TEnhBudgetRighe*>(m_pDBTBudgetRighe->AddRecord());
		pRiga->f_Mese = nMese;
		pRiga->SetStorable();
		if (idRiferimento.IsEmpty())
			continue;
		try
		{
			// A month the reference budget lacks keeps its row with no codes; an SQL error on one
			// month is shown and the other months go on.
			if (righeRif.FindRecord(idRiferimento, DataInt(nMese)) == TableReader::FOUND)
			{
				pRiga->f_CodIVA = righeRif.GetRecord()->f_CodIVA;
				pRiga->f_CondPag = righeRif.GetRecord()->f_CondPag;
				m_pDBTBudgetRighe->DescriviCodici(pRiga);
			}
		}
		catch (const SqlException& e)
		{
			MostraErroreSql(e, "Kvz_CBudgetDoc::PreparaRigheBudget", kSource);
		}
	}
	return TRUE;
}

// ---- save --------------------------------------------------------------------------------------

BOOL Kvz_CBudgetDoc::SaltaLivelliSuperiori() const
{
	// TRUE only when opened from a selection with preview rows and a selected centre/job whose
	// current row has a budget share percentage.
	if (!m_pChiamanteSelez || m_pChiamanteSelez->m_pDBTAnteprima->GetSize() == 0 ||
		m_pChiamanteSelez->m_CentroCommSel.IsEmpty())
		return FALSE;
	const Kvz_TCentriCommesseContiKvz* pCentro = m_pChiamanteSelez->GetRigaCentroCorrente();
	return pCentro && !pCentro->f_PercRipartizioneBudget.IsEmpty();
}

// One budget save or delete at a time on a server, as on SQLite: the check that the account has
// no budget of the type yet, and the amounts carried to its parents, see every other save's work.
// Refused with the text given while another user's save holds it.
BOOL Kvz_CBudgetDoc::SoloQuestoSalvataggio(LPCTSTR szRifiuto)
{
	// Refuses with the text given when Kvz_UnSalvataggioAllaVolta does not grant the save.
	return Kvz_UnSalvataggioAllaVolta(GetContext(), GetTesta()->GetTableName()) ? TRUE : Rifiuta(Testo(szRifiuto), 0);
}

// The order matters: the save lock comes before the checks so that the duplicate check sees every
// other save, the in-save flag is set before the financial budget is built, and the parents get
// their change only after the financial rows are ready.
BOOL Kvz_CBudgetDoc::OnOkTransaction()
{
	Kvz_TBudgetTesta* pTesta = GetTesta();
	if (!SoloQuestoSalvataggio(_T("Un altro utente sta salvando un budget: non salvato, riprovare al termine.")))
		return FALSE;
	if (!Controlli(DataBool(TRUE)))
		return FALSE;
	// With none of the three flags set, the distribution type is left as loaded.
	if (m_bPerTotale)
		pTesta->f_TipoRipartizImporti = DataEnum(E_KVZ_TIPORIPARTIZIMPORTI, 0);
	else if (m_bPerTrimestre)
		pTesta->f_TipoRipartizImporti = DataEnum(E_KVZ_TIPORIPARTIZIMPORTI, 1);
	else if (m_bPerFormula)
		pTesta->f_TipoRipartizImporti = DataEnum(E_KVZ_TIPORIPARTIZIMPORTI, 2);

	// The destructor clears m_bInSalvataggio on every return and on exceptions, so code outside a
	// save never sees it set.
	struct InSalvataggio
	{
		bool& flag;
		explicit InSalvataggio(bool& f) : flag(f) { flag = true; }
		~InSalvataggio() { flag = false; }
	} inSalvataggio(m_bInSalvataggio);

	// The parents take the difference from the amounts loaded: another user's save in between
	// would reach them twice.
	if (GetFormMode() == EDIT && CambiatoDopoApertura())
		return Rifiuta(CString::Formatted(Testo(_T("Il budget del conto %s e' stato modificato da un altro utente dopo "
													"l'apertura: riaprire il conto."))
											  .GetString(),
										  pTesta->f_ContoKvz.GetString().GetString()),
					   0);

	BeginWaitCursor();
	// Without a financial id the budget is saved without its financial part (the user was told).
	if (CostruisciBudgetFinanz() && !SalvaTestaBudgetFinanz())
		return FALSE;

	// Parents and centre shares are written last, so they read the financial rows just built.
	if (!PropagaImporti())
		return FALSE;
	EndWaitCursor();
	return TRUE;
}

// Starts at the account itself for a centre/job budget, or at the account's parent for an account
// budget; a parent missing from the register leaves the start empty, and no parent is written.
BOOL Kvz_CBudgetDoc::PropagaImporti()
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	DataStr inizio;
	if (!pTesta->f_CentroCommessa.IsEmpty())
		inizio = pTesta->f_ContoKvz;  // a cost centre's budget goes first to its account's own
	else
	{
		Kvz_TRAnagContiKvz conti(this);
		if (conti.FindRecord(pTesta->f_Esercizio, pTesta->f_ContoKvz) == TableReader::FOUND)
			inizio = conti.GetRecord()->f_ContoKvzPadre;
	}
	// With a share percentage set on the selected centre, the upper levels are not touched and the
	// user is warned.
	if (SaltaLivelliSuperiori())
		AfxMessageBox(Testo(_T("ATTENZIONE: L'inserimento non aggiorna i livelli superiori in quanto è stata impostata\n"
							   "la suddivisione a percentuale. Viene generata una squadratura dei dati ")),
					  MB_OK | MB_ICONWARNING);
	else if (!SalvaContoPadre(inizio))
		return FALSE;
	// Only an account's own budget writes its centres' and jobs' shares; for a centre/job budget
	// the call is skipped.
	return !pTesta->f_CentroCommessa.IsEmpty() || SalvaCentriCommesse();
}

// TRUE when this budget's centre/job and centre type match a centre of the account that has a
// budget share percentage; the first match decides.
BOOL Kvz_CBudgetDoc::IsQuotaDelConto()
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	if (pTesta->f_CentroCommessa.IsEmpty())
		return FALSE;
	for (const Kvz_TCentriCommesseContiKvz& centro :
		 Kvz_CentriDelConto(GetUpdatableSqlSession(), this, pTesta->f_Esercizio, pTesta->f_ContoKvz))
		if (centro.f_CentroCommessa == pTesta->f_CentroCommessa && centro.f_Tipo == pTesta->f_TipoCentroComm)
			return !centro.f_PercRipartizioneBudget.IsEmpty();
	return FALSE;
}

// Maps each parent account of the year to its children, e.g. parents A of B and A of C give A →
// {B, C}; accounts with no parent do not appear as children.
std::map<CString, std::vector<CString>> Kvz_CBudgetDoc::FigliDeiConti(SqlSession* pSession)
{
	std::map<CString, std::vector<CString>> figli;
	Kvz_TAnagContiKvz rec;
	SqlTable t(&rec, pSession, this);
	t.Open(FALSE);
	t.Select(rec.f_ContoKvz);
	t.Select(rec.f_ContoKvzPadre);
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.SetParamValue("p1", GetTesta()->f_Esercizio);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		if (!rec.f_ContoKvzPadre.IsEmpty())
			figli[rec.f_ContoKvzPadre.GetString()].push_back(rec.f_ContoKvz.GetString());
	return figli;
}

// For an account budget, gathers the budgets carried straight into it: its child accounts' own
// budgets and its centres' and jobs' budgets that are not shares. A centre/job budget gets none.
std::vector<Kvz_TBudgetTesta> Kvz_CBudgetDoc::BudgetPortati(SqlSession* pSession)
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	std::vector<Kvz_TBudgetTesta> portati;
	if (!pTesta->f_CentroCommessa.IsEmpty())
		return portati;
	const CString proprio = pTesta->f_ContoKvz.GetString();
	std::set<CString> figli;
	const std::map<CString, std::vector<CString>> conti = FigliDeiConti(pSession);
	// An account that is its own parent is not taken as its child, so it does not carry into
	// itself.
	if (const auto it = conti.find(proprio); it != conti.end())
		for (const CString& figlio : it->second)
			if (figlio != proprio)
				figli.insert(figlio);
	// A centre's or job's budget share is written from this budget, never carried into it.
	std::set<std::pair<CString, int>> quote;
	for (const Kvz_TCentriCommesseContiKvz& centro :
		 Kvz_CentriDelConto(pSession, this, pTesta->f_Esercizio, pTesta->f_ContoKvz))
		if (!centro.f_PercRipartizioneBudget.IsEmpty())
			quote.insert({centro.f_CentroCommessa.GetString(), int(centro.f_Tipo.GetItemValue())});
	for (const Kvz_TBudgetTesta& rec : AltriBudgetDelTipo(pSession))
	{
		const CString conto = rec.f_ContoKvz.GetString();
		const bool bFiglio = rec.f_CentroCommessa.IsEmpty() && figli.count(conto);
		const bool bCentro = !rec.f_CentroCommessa.IsEmpty() && conto == proprio &&
							 !quote.count({rec.f_CentroCommessa.GetString(), int(rec.f_TipoCentroComm.GetItemValue())});
		if (bFiglio || bCentro)
			portati.push_back(rec);
	}
	return portati;
}

// For an account budget, gathers every budget beneath it: all accounts reached through the
// parents, any depth, with their centres and jobs, and this account's own centres and jobs.
std::vector<Kvz_TBudgetTesta> Kvz_CBudgetDoc::BudgetCollegati(SqlSession* pSession)
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	std::vector<Kvz_TBudgetTesta> collegati;
	if (!pTesta->f_CentroCommessa.IsEmpty())
		return collegati;
	// The accounts below, by the register's parents (a loop is walked once).
	std::map<CString, std::vector<CString>> figli = FigliDeiConti(pSession);
	const CString proprio = pTesta->f_ContoKvz.GetString();
	std::set<CString> sotto{proprio};
	std::vector<CString> daVedere{proprio};
	while (!daVedere.empty())
	{
		// figli is not const because operator[] inserts an empty list for an account with no
		// children; the set stops a loop of parents from being walked again.
		const CString conto = daVedere.back();
		daVedere.pop_back();
		for (const CString& figlio : figli[conto])
			if (sotto.insert(figlio).second)
				daVedere.push_back(figlio);
	}
	for (const Kvz_TBudgetTesta& rec : AltriBudgetDelTipo(pSession))
	{
		const CString conto = rec.f_ContoKvz.GetString();
		// An account budget of the same account is left out; every centre/job budget of an account
		// below is kept.
		if (sotto.count(conto) && (conto != proprio || !rec.f_CentroCommessa.IsEmpty()))
			collegati.push_back(rec);
	}
	return collegati;
}

// Budgets of the same year and type except this one, sorted by account and then centre/job;
// CanDoDeleteRecord relies on this order to list each account once.
std::vector<Kvz_TBudgetTesta> Kvz_CBudgetDoc::AltriBudgetDelTipo(SqlSession* pSession)
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	std::vector<Kvz_TBudgetTesta> altri;
	Kvz_TBudgetTesta rec;
	SqlTable t(&rec, pSession, this);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_TipoBudget);
	t.AddFilterColumn(rec.f_TipoBudget);
	t.AddSortColumn(rec.f_ContoKvz);
	t.AddSortColumn(rec.f_CentroCommessa);
	t.SetParamValue("p1", pTesta->f_Esercizio);
	t.SetParamValue("p2", pTesta->f_TipoBudget);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		if (rec.f_IDBudget != pTesta->f_IDBudget)
			altri.push_back(rec);
	return altri;
}

// Asks whether to delete, naming the budgets that go with it and whether its amount is taken off
// the parents; an SQL error while gathering them refuses the delete.
BOOL Kvz_CBudgetDoc::CanDoDeleteRecord()
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	CString centro;
	if (!pTesta->f_CentroCommessa.IsEmpty())
		centro = CString::Formatted(Testo(_T(", centro/commessa %s")).GetString(),
									pTesta->f_CentroCommessa.GetString().GetString());
	std::vector<Kvz_TBudgetTesta> collegati;
	BOOL bQuota = FALSE;
	try
	{
		collegati = BudgetCollegati(GetReadOnlySqlSession());
		bQuota = IsQuotaDelConto();
	}
	catch (const SqlException& e)
	{
		MostraErroreSql(e, "Kvz_CBudgetDoc::CanDoDeleteRecord", kSource);
		return FALSE;
	}
	// What goes with it: the centres' and jobs' budgets, then the accounts' below (a few named).
	long nCentri = 0;
	std::vector<CString> conti;
	// The sort by account keeps a child account's rows together, so comparing with the last name
	// lists each account once.
	for (const Kvz_TBudgetTesta& b : collegati)
		if (b.f_ContoKvz == pTesta->f_ContoKvz)
			++nCentri;
		else if (conti.empty() || conti.back() != b.f_ContoKvz.GetString())
			conti.push_back(b.f_ContoKvz.GetString());
	CString conQuesto;
	if (nCentri > 0)
		conQuesto += CString::Formatted(Testo(_T(", i budget dei suoi %ld centri/commesse")).GetString(), nCentri);
	if (!conti.empty())
	{
		CString nomi;
		// At most five accounts are named; e.g. seven give five names and " e altri 2".
		for (size_t i = 0; i < conti.size() && i < 5; ++i)
			nomi += (i ? _T(", ") : _T("")) + conti[i];
		if (conti.size() > 5)
			nomi += CString::Formatted(Testo(_T(" e altri %ld")).GetString(), long(conti.size() - 5));
		conQuesto += CString::Formatted(Testo(_T(", i budget dei conti sottostanti %s (con i loro centri/commesse)")).GetString(),
										nomi.GetString());
	}
	// A share stays inside its account's budget, so nothing is taken off the parents; otherwise
	// its amount is.
	const CString importo =
		bQuota ? Testo(_T("E' la quota del budget del conto, che resta com'e'"))
			   : Testo(_T("Il suo importo viene tolto dai budget dei conti padre"));
	// The two texts differ only in the verb, singular or plural, by whether other budgets go too.
	const CString domanda = conQuesto.IsEmpty()
								? Testo(_T("Cancellare il budget del conto %s%s dell'esercizio %d? %s; con esso viene ")
										_T("cancellato il suo budget finanziario%s."))
								: Testo(_T("Cancellare il budget del conto %s%s dell'esercizio %d? %s; con esso vengono ")
										_T("cancellati il suo budget finanziario%s."));
	// The default button is No, so a hasty Enter keeps the budget.
	return AfxMessageBox(CString::Formatted(domanda.GetString(),
											pTesta->f_ContoKvz.GetString().GetString(), centro.GetString(),
											static_cast<int>(pTesta->f_Esercizio.GetValue()), importo.GetString(),
											conQuesto.GetString()),
						 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Takes a non-share budget's amounts off its parents, then deletes its financial header and
// everything of the budgets beneath it, under the same save lock as a save.
BOOL Kvz_CBudgetDoc::OnDeleteTransaction()
{
	Kvz_TBudgetTesta* pTesta = GetTesta();
	if (!SoloQuestoSalvataggio(_T("Un altro utente sta salvando un budget: non cancellato, riprovare al termine.")))
		return FALSE;
	if (!IsQuotaDelConto())
	{
		const CString rifiuto = Kvz_TogliBudgetDaiLivelli(this, GetUpdatableSqlSession(), *pTesta);
		if (!rifiuto.IsEmpty())
			return Rifiuta(rifiuto, 0);
	}
	// The financial budget is this budget's alone (its rows go with the budget's); the budgets
	// that come from it go whole, their amounts being inside the ones just carried.
	SqlSession* pSession = GetUpdatableSqlSession();
	// Table and column names come from the record classes; the id goes in as a bound parameter.
	auto cancella = [pSession](const CString& strTabella, const CString& strColonna, const DataLng& aId) {
		pSession->ExecuteSQL(
			CString::Formatted("DELETE FROM %s WHERE %s = ?", strTabella.GetString(), strColonna.GetString()), {&aId});
	};
	Kvz_TBudgetFinanzTesta fin;
	Kvz_TBudgetFinanzRighe finRighe;
	Kvz_TBudgetRighe righe;
	if (!pTesta->f_IDBudgetFinanz.IsEmpty())
		cancella(fin.GetTableName(), fin.GetColumnName(&fin.f_IDBudgetFinanz), pTesta->f_IDBudgetFinanz);
	// For each budget beneath, the financial rows go before their header and the month rows before
	// the budget header.
	for (const Kvz_TBudgetTesta& b : BudgetCollegati(pSession))
	{
		if (!b.f_IDBudgetFinanz.IsEmpty())
		{
			cancella(finRighe.GetTableName(), finRighe.GetColumnName(&finRighe.f_IDBudgetFinanz), b.f_IDBudgetFinanz);
			cancella(fin.GetTableName(), fin.GetColumnName(&fin.f_IDBudgetFinanz), b.f_IDBudgetFinanz);
		}
		cancella(righe.GetTableName(), righe.GetColumnName(&righe.f_IDBudget), b.f_IDBudget);
		cancella(pTesta->GetTableName(), pTesta->GetColumnName(&pTesta->f_IDBudget), b.f_IDBudget);
	}
	return TRUE;
}

// ---- propagation -------------------------------------------------------------------------------

BOOL Kvz_CBudgetDoc::CambiatoDopoApertura()
{
	// Compares the month amounts now on the database with those loaded when the budget was opened;
	// a month missing on either side counts as 0.
	std::map<int, double> salvati;
	Kvz_TBudgetRighe rec;
	SqlTable t(&rec, GetUpdatableSqlSession(), this);
	t.Open(FALSE);
	t.Select(rec.f_Mese);
	t.Select(rec.f_ImportoMese);
	t.AddParam("p1", rec.f_IDBudget);
	t.AddFilterColumn(rec.f_IDBudget);
	t.SetParamValue("p1", GetTesta()->f_IDBudget);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		salvati[rec.f_Mese] += rec.f_ImportoMese;
	for (int nMese = 1; nMese <= 12; ++nMese)
	{
		const Kvz_TEnhBudgetRighe* pRiga = m_pDBTBudgetRighe->GetRigaMese(nMese);
		const double caricato = pRiga ? double(pRiga->l_OldImportoMese) : 0.0;
		// Differences up to 0.005 count as rounding: e.g. saved 100.00 against loaded 100.004 is
		// unchanged, 100.01 is changed.
		if (std::fabs(salvati[nMese] - caricato) > 0.005)
			return TRUE;
	}
	return FALSE;
}

// Draws a budget id and a financial budget id from their own counters; FALSE if either cannot be
// drawn.
BOOL Kvz_CBudgetDoc::NuoviId(DataLng& aIDBudget, DataLng& aIDBudgetFinanz)
{
	Kvz_IDManager idBudget(DataEnum(E_KVZ_SPECIEARCHIVIO, 2), this);
	if (!idBudget.GetNextID(aIDBudget))
		return FALSE;
	Kvz_IDManager idFinanz(DataEnum(E_KVZ_SPECIEARCHIVIO, 3), this);
	return idFinanz.GetNextID(aIDBudgetFinanz);
}

BOOL Kvz_CBudgetDoc::BloccaBudget(Jex_TUBudgetTesta& aTesta, const DataLng& aIDBudget, DataLng& aIDBudgetFinanz)
{
	// The header is locked for the caller, who unlocks it after writing its rows.
	if (aTesta.FindRecord(aIDBudget, TRUE) != TableReader::FOUND)
		return Rifiuta(CString::Formatted(Testo(_T("Il budget %ld e' in uso da un altro utente: non salvato.")).GetString(),
										  long(aIDBudget)),
					   0);
	// Financial rows under an empty id would mix with every other such budget's.
	if (aIDBudgetFinanz.IsEmpty())
	{
		Kvz_IDManager idFinanz(DataEnum(E_KVZ_SPECIEARCHIVIO, 3), this);
		if (!idFinanz.GetNextID(aIDBudgetFinanz))
			return FALSE;
		// The new financial id is written on the header and the header is read again locked, so
		// the caller keeps holding the record it goes on to change.
		aTesta.GetRecord()->f_IDBudgetFinanz = aIDBudgetFinanz;
		aTesta.UpdateRecord();
		aTesta.FindRecord(aIDBudget, TRUE);
	}
	return TRUE;
}

// Writes a new budget header and one row for each document row, with that month's amount times
// perc, e.g. 400 × 0.25 = 100; a new budget had nothing before, so it takes the whole amounts, not
// their change.
BOOL Kvz_CBudgetDoc::NuovoBudget(const DataStr& aConto, const DataEnum& aTipoCentroComm, const DataStr& aCentroCommessa,
								 const DataMon& aTotBudget, double perc, DataLng& aIDBudget, DataLng& aIDBudgetFinanz)
{
	if (!NuoviId(aIDBudget, aIDBudgetFinanz))
		return FALSE;
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	const DataDate oggi = AfxGetApplicationDate();
	Kvz_TBudgetTesta testa;
	SqlTable t(&testa, GetUpdatableSqlSession(), this);
	t.Open(TRUE);
	t.AddNew();
	testa.f_IDBudget = aIDBudget;
	testa.f_IDBudgetFinanz = aIDBudgetFinanz;
	testa.f_DataCreazione = oggi;
	testa.f_DataUltModifica = oggi;
	testa.f_ContoKvz = aConto;
	testa.f_Esercizio = pTesta->f_Esercizio;
	testa.f_TipoBudget = pTesta->f_TipoBudget;
	testa.f_TipoCentroComm = aTipoCentroComm;
	testa.f_CentroCommessa = aCentroCommessa;
	testa.f_TotBudget = aTotBudget;
	t.Update();
	t.Close();

	RigheDi<Kvz_TBudgetRighe> righe(GetUpdatableSqlSession(), this, &Kvz_TBudgetRighe::f_IDBudget);
	for (int i = 0; i < m_pDBTBudgetRighe->GetSize(); ++i)
	{
		const Kvz_TEnhBudgetRighe* pDoc = m_pDBTBudgetRighe->GetRiga(i);
		Kvz_TBudgetRighe& r = righe.Nuova();
		r.f_IDBudget = aIDBudget;
		r.f_Mese = pDoc->f_Mese;
		r.f_ImportoMese = pDoc->f_ImportoMese * perc;
		r.f_TipoCentroComm = aTipoCentroComm;
		r.f_CentroCommessa = aCentroCommessa;
		r.f_ContoKvz = aConto;
		r.f_Esercizio = pTesta->f_Esercizio;
		r.f_TipoBudget = pTesta->f_TipoBudget;
		righe.Scrivi();
	}
	return TRUE;
}

// Writes a target's financial budget from this document's financial rows: a new one gets each
// amount times perc; an existing one gets, month by month, either the share of the current figures
// or the change from the loaded values, times perc.
BOOL Kvz_CBudgetDoc::PropagaFinanziario(DataLng aIDBudgetFinanz, const DataLng& aIDBudget, const DataStr& aConto,
										const DataStr& aCentroCommessa, double perc, bool bQuota)
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	Jex_TUBudgetFinanzTesta testa(this);
	const TableReader::FindResult esito = testa.FindRecord(aIDBudgetFinanz, TRUE);
	if (esito != TableReader::FOUND && esito != TableReader::NOT_FOUND)
		return Rifiuta(Testo(_T("Il budget finanziario e' in uso da un altro utente.")), 0);
	const DataDate oggi = AfxGetApplicationDate();
	Kvz_TotaliFinanz totali;
	RigheDi<Kvz_TBudgetFinanzRighe> righe(GetUpdatableSqlSession(), this, &Kvz_TBudgetFinanzRighe::f_IDBudgetFinanz);
	Kvz_TBudgetFinanzTesta* pFin = testa.GetRecord();
	// A missing header means the financial rows are new too, one for each document row.
	if (esito == TableReader::NOT_FOUND)
	{
		pFin->f_IDBudgetFinanz = aIDBudgetFinanz;
		pFin->f_IDBudget = aIDBudget;
		pFin->f_DataCreazione = oggi;
		pFin->f_ContoKvz = aConto;
		pFin->f_Esercizio = pTesta->f_Esercizio;
		pFin->f_TipoBudget = pTesta->f_TipoBudget;
		pFin->f_CentroCommessa = aCentroCommessa;
		for (int i = 0; i < m_pDBTBudgetFinanzRighe->GetSize(); ++i)
		{
			const Kvz_TEnhBudgetFinanzRighe* pDoc = m_pDBTBudgetFinanzRighe->GetRiga(i);
			Kvz_TBudgetFinanzRighe& r = righe.Nuova();
			r.f_IDBudgetFinanz = aIDBudgetFinanz;
			r.f_IDBudget = aIDBudget;
			r.f_Mese = pDoc->f_Mese;
			for (int k = 0; k < 6; ++k)
				*Importi(r, k) = *Importi(const_cast<Kvz_TEnhBudgetFinanzRighe&>(*pDoc), k) * perc;
			totali.Aggiungi(r);
			righe.Scrivi();
		}
	}
	else
		for (int nMese : righe.Mesi(aIDBudgetFinanz))
		{
			// Only months the target already has are changed; a document month it lacks is not
			// added, and its months with no document row are still totalled.
			Kvz_TBudgetFinanzRighe& r = righe.Modifica(aIDBudgetFinanz, nMese);
			// A parent adds the change; a centre's share is its share of the figures now, as its
			// budget is (its share may have changed since).
			if (const Kvz_TEnhBudgetFinanzRighe* pDoc = m_pDBTBudgetFinanzRighe->GetRigaMese(nMese))
				for (int k = 0; k < 6; ++k)
				{
					const double nuovo = *Importi(const_cast<Kvz_TEnhBudgetFinanzRighe&>(*pDoc), k);
					// Example: a parent with 1000 in a month, the document going from 200 to 300,
					// gets 1100; a 0.3 share of a current 300 becomes 90, whatever it held before.
					if (bQuota)
						*Importi(r, k) = nuovo * perc;
					else
						*Importi(r, k) += (nuovo - Vecchio(*pDoc, k)) * perc;
				}
			totali.Aggiungi(r);
			righe.Scrivi();
		}
	pFin->f_DataUltModifica = oggi;
	// The header totals are taken from all the target's rows as written, not from the document's.
	totali.Scrivi(*pFin);
	const BOOL bScritto = testa.UpdateRecord();
	testa.UnlockAll();
	return bScritto;
}

// Walks up from the given account through the register's parents: each level gets a new budget
// with the whole amounts, or the month change added to its existing one, then its financial
// budget, then its shares are renewed; the first failure stops the walk.
BOOL Kvz_CBudgetDoc::SalvaContoPadre(const DataStr& aContoPadre)
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	const DataEnum nessunCentro(E_KVZ_TIPOCENTROCOMM, 0);
	// A register whose parents loop back is carried around once.
	std::set<CString> visti;
	DataStr padre = aContoPadre;
	while (!padre.IsEmpty() && visti.insert(padre.GetString()).second)
	{
		DataLng idFinanz;
		// Type 0 with an empty centre finds the level's own account budget.
		DataLng id = CercaBudgetSql(pTesta->f_Esercizio, padre, idFinanz, DataStr(), &nessunCentro);
		if (id.IsEmpty())
		{
			// Its totals are left to the user.
			if (!NuovoBudget(padre, nessunCentro, DataStr(), DataMon(), 1.0, id, idFinanz))
				return FALSE;
		}
		else
		{
			Jex_TUBudgetTesta testa(this);
			if (!BloccaBudget(testa, id, idFinanz))
				return FALSE;
			RigheDi<Kvz_TBudgetRighe> righe(GetUpdatableSqlSession(), this, &Kvz_TBudgetRighe::f_IDBudget);
			for (int nMese : righe.Mesi(id))
			{
				const Kvz_TEnhBudgetRighe* pDoc = m_pDBTBudgetRighe->GetRigaMese(nMese);
				if (!pDoc)
					continue;
				Kvz_TBudgetRighe& r = righe.Modifica(id, nMese);
				// Adds the change since loading, e.g. a level with 5000 and this month going from
				// 200 to 350 gets 5150.
				r.f_ImportoMese += pDoc->f_ImportoMese - pDoc->l_OldImportoMese;
				r.f_ContoKvz = padre;
				r.f_Esercizio = pTesta->f_Esercizio;
				r.f_TipoBudget = pTesta->f_TipoBudget;
				righe.Scrivi();
			}
			testa.UnlockAll();
		}
		if (!id.IsEmpty() && !PropagaFinanziario(idFinanz, id, padre, DataStr(), 1.0))
			return FALSE;
		// The account's budget moved: its budget shares follow it (a centre's share being saved
		// is its own save's).
		const DataStr escluso = padre == pTesta->f_ContoKvz ? pTesta->f_CentroCommessa : DataStr();
		const CString rifiuto =
			Kvz_RinnovaQuoteBudget(this, GetUpdatableSqlSession(), pTesta->f_Esercizio, padre, escluso);
		if (!rifiuto.IsEmpty())
			return Rifiuta(rifiuto, 0);
		Kvz_TRAnagContiKvz conti(this);
		// A parent missing from the register ends the walk.
		padre = conti.FindRecord(pTesta->f_Esercizio, padre) == TableReader::FOUND ? conti.GetRecord()->f_ContoKvzPadre
																					 : DataStr();
	}
	return TRUE;
}

// Writes each centre's and job's share of this account budget, for those with a percentage: the
// header total and each month become the current amounts times the share, not a change.
BOOL Kvz_CBudgetDoc::SalvaCentriCommesse()
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	const std::vector<Kvz_TCentriCommesseContiKvz> centri =
		Kvz_CentriDelConto(GetUpdatableSqlSession(), this, pTesta->f_Esercizio, pTesta->f_ContoKvz);
	for (const Kvz_TCentriCommesseContiKvz& centro : centri)
	{
		if (centro.f_PercRipartizioneBudget.IsEmpty())
			continue;
		// A percentage of 25 gives perc 0.25: a header total of 8000 gives 2000, a month of 400
		// gives 100.
		const double perc = centro.f_PercRipartizioneBudget / 100.0;
		DataLng idFinanz;
		DataLng id = CercaBudgetSql(pTesta->f_Esercizio, pTesta->f_ContoKvz, idFinanz, centro.f_CentroCommessa,
									&centro.f_Tipo);
		if (id.IsEmpty())
		{
			if (!NuovoBudget(pTesta->f_ContoKvz, centro.f_Tipo, centro.f_CentroCommessa,
							 DataMon(pTesta->f_TotBudget * perc), perc, id, idFinanz))
				return FALSE;
		}
		else
		{
			Jex_TUBudgetTesta testa(this);
			if (!BloccaBudget(testa, id, idFinanz))
				return FALSE;
			testa.GetRecord()->f_TotBudget = pTesta->f_TotBudget * perc;
			testa.UpdateRecord();
			testa.UnlockAll();
			RigheDi<Kvz_TBudgetRighe> righe(GetUpdatableSqlSession(), this, &Kvz_TBudgetRighe::f_IDBudget);
			for (int nMese : righe.Mesi(id))
			{
				const Kvz_TEnhBudgetRighe* pDoc = m_pDBTBudgetRighe->GetRigaMese(nMese);
				if (!pDoc)
					continue;
				Kvz_TBudgetRighe& r = righe.Modifica(id, nMese);
				// Overwritten rather than increased, so a share changed since the last save is
				// applied to the whole month.
				r.f_ImportoMese = pDoc->f_ImportoMese * perc;
				r.f_Esercizio = pTesta->f_Esercizio;
				righe.Scrivi();
			}
		}
		// bQuota true makes the financial share the current figures times perc as well.
		if (!PropagaFinanziario(idFinanz, id, pTesta->f_ContoKvz, centro.f_CentroCommessa, perc, true))
			return FALSE;
	}
	return TRUE;
}
