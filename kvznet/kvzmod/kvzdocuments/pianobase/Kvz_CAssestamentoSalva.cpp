// The adjustments document's save: the month rows, their detail lines and spreads, the header,
// then the change carried to the parent accounts, the linked balance-sheet account and its
// parents, and the cost centres and jobs. All of it in the document's transaction: a row held by
// someone else, or any failed statement (the propagation's included), fails the whole save and
// leaves the database as it was. SQL errors are not caught here: they reach SalvaInTransazione,
// which rolls back. A level left half-written would never be carried again, since the propagated
// changes are differences from the values last read or saved.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "kvznet/kvzmod/kvzcomponents/Kvz_QuoteAssestamento.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CAssestamentoDoc.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CAssestamentoInterno.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CSelezAssestamentoDoc.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_ContoPadre.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
using kvzdocuments::assestamento::kSource;
using kvzdocuments::assestamento::Testo;
using kvzdocuments::assestamento::IsZeroMon;

// Whether a month row as stored now differs from the row as the document loaded it.
bool CambiataDopoApertura(const Kvz_TEnhPianoBaseRighe& salvata, const Kvz_TEnhPianoBaseRighe& griglia)
{
	// The stored adjustment and adjusted total are compared with the l_Old values captured at load
	// or at the last save. Either one differing by more than IsZeroMon's tolerance counts as a
	// change: loaded 100.00, now 120.00 in the database gives 20.00, so true.
	return !IsZeroMon(salvata.f_ImportoRateo - griglia.l_OldImportoRateo) ||
		   !IsZeroMon(salvata.f_TotaleAssestato - griglia.l_OldTotaleAssestato);
}

// A row another user holds (the same account saved elsewhere): said, so that the save that does
// not happen has its reason.
BOOL InUso(const CString& strConto)
{
	// The account code goes into the warning. FALSE is returned so that callers can end a step
	// with a single return InUso(...).
	AfxMessageBox(CString::Formatted(Testo(_T("Il conto %s e' in uso da un altro utente: riprovare al termine del "
											  "suo salvataggio.")),
									 strConto.GetString()),
				  MB_OK | MB_ICONWARNING);
	return FALSE;
}
}  // namespace

DataStr Kvz_CAssestamentoDoc::CalcolaContoPadre(const DataStr& aConto, const Kvz_TParametri& aParametri)
{
	// A static wrapper, usable without a document. The upward loops below stop when it yields an
	// empty code.
	return Kvz_CalcolaContoPadre(aConto, aParametri);
}

DataLng Kvz_CAssestamentoDoc::IDPianoConto(const DataStr& aConto)
{
	// The plan of the account itself for the document's year: centre type 0 and an empty
	// centre/job select the account level, not one of its cost centres or jobs.
	return Kvz_IDPianoBase(GetUpdatableSqlSession(), this, m_Anno, aConto, DataEnum(E_KVZ_TIPOCENTROCOMM, 0), DataStr());
}

void Kvz_LeggiDettaglio(SqlSession* pSession, CObject* pDoc, const DataLng& aIDPianoBase, const DataInt& aMese,
						const std::function<void(const Kvz_TPianoBaseRigaDett&)>& riga)
{
	// rec is the single buffer the table refills on each MoveNext, and the callback gets it by
	// reference. A callback that keeps a line must copy it, as AggiornaArrayDettaglio does.
	Kvz_TPianoBaseRigaDett rec;
	SqlTable table(&rec, pSession, pDoc);
	table.Open(FALSE, FALSE, TRUE);
	table.SelectAll();
	// Plan id and month are bound as p1 and p2 below. Sorting by month then line means the
	// callback sees the lines in line-number order. With no match, the callback is never called.
	table.AddParam(_T("p1"), rec.f_IDPianoBase);
	table.AddFilterColumn(rec.f_IDPianoBase);
	table.AddParam(_T("p2"), rec.f_Mese);
	table.AddFilterColumn(rec.f_Mese);
	table.AddSortColumn(rec.f_Mese);
	table.AddSortColumn(rec.f_Riga);
	table.SetParamValue(_T("p1"), aIDPianoBase);
	table.SetParamValue(_T("p2"), aMese);
	for (table.Query(); !table.IsEOF(); table.MoveNext())
		riga(rec);
	table.Close();
}

void Kvz_CAssestamentoDoc::AggiornaArrayDettaglio(const DataLng& aIDPianoBase, const DataInt& aMese)
{
	// Built off to the side and handed over only if non-empty, so a month whose lines are all
	// blank keeps no pending array.
	auto pArray = std::make_unique<Kvz_ArrayDettaglioRiga>();
	Kvz_LeggiDettaglio(GetUpdatableSqlSession(), this, aIDPianoBase, aMese, [&](const Kvz_TPianoBaseRigaDett& rec) {
		// A line with neither description nor amount is dropped. Since ScriviMese deletes and
		// rewrites a month's lines from this array, blank stored lines vanish at the save.
		if (!rec.f_Descrizione.IsEmpty() || !rec.f_ImportoRateoDett.IsEmpty())
		{
			auto* pLinea = new Kvz_TPianoBaseRigaDett;
			*pLinea = rec;
			pArray->Add(pLinea);
		}
	});
	if (pArray->GetSize() > 0)
		SetArrayDettaglio(aMese, std::move(pArray));
}

BOOL Kvz_CAssestamentoDoc::AggiornaPiano(const DataLng& id, BOOL bLock, BOOL bSostituisci,
										 const std::function<double(const Kvz_TEnhPianoBaseRighe&)>& valore)
{
	// A negative id means the code has no plan. This is treated as success, so the upward
	// propagation keeps climbing past such levels.
	if (id < 0)
		return TRUE;
	Jex_TUPianoBaseRighe updater(this);
	updater.SetSqlSession(GetUpdatableSqlSession());
	// The grid is in month order, as it was read.
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		const Kvz_TEnhPianoBaseRighe& griglia = *m_pDBTRighe->GetRiga(i);
		// valore is called for every grid row, in month order, even for rows skipped below.
		// SalvaContoPadrePatrimoniale relies on this, because its function accumulates running
		// sums.
		const double v = valore(griglia);
		// Nothing to add: the row is not touched.
		if (!bSostituisci && IsZeroMon(v))
			continue;
		const TableReader::FindResult esito = updater.FindRecord(id, griglia.f_Mese, bLock);
		// A held row stops the whole propagation. The updater is released first so that no lock is
		// left behind.
		if (esito == TableReader::LOCKED)
		{
			updater.Free();
			AfxMessageBox(Testo(_T("Un conto superiore o collegato e' in uso da un altro utente: riprovare al "
								   "termine del suo salvataggio.")),
						  MB_OK | MB_ICONWARNING);
			return FALSE;
		}
		// A month the target plan lacks is skipped: no row is created for it.
		if (esito != TableReader::FOUND)
			continue;
		Kvz_TEnhPianoBaseRighe* pRiga = updater.GetRecord();
		const double prima = pRiga->f_ImportoRateo;
		pRiga->f_ImportoRateo = bSostituisci ? v : pRiga->f_ImportoRateo + v;
		// The adjusted total is always rebuilt as book balance plus adjustment. For example, book
		// 1000, adjustment 50, added value 20 gives adjustment 70 and total 1070.
		pRiga->f_TotaleAssestato = pRiga->f_SaldoContabile + pRiga->f_ImportoRateo;
		updater.UpdateRecord();
		// The change actually applied goes to the detail lines: the added value, or new minus old
		// when replacing. Replacing 50 with 80 therefore carries 30.
		if (!RiportaNelDettaglio(id, griglia.f_Mese, pRiga->f_ImportoRateo - prima))
		{
			updater.Free();
			return FALSE;
		}
	}
	updater.Free();
	return TRUE;
}

// A month broken into detail lines keeps them adding up to its adjustment: a change carried in
// from another plan goes into a line of its own, named after the plan it came from (one line per
// origin, summed over the saves), so that the lines typed stay as they were.
BOOL Kvz_CAssestamentoDoc::RiportaNelDettaglio(const DataLng& id, const DataInt& aMese, double dVariazione)
{
	// A zero change adds no line and needs no read.
	if (IsZeroMon(dVariazione))
		return TRUE;
	// The origin is this document's account code, followed by its cost centre/job code when the
	// document is of one.
	CString origine = GetTesta()->f_ContoKvz.GetString();
	if (!m_CentroCommessa.IsEmpty())
		origine += CString(" ") + m_CentroCommessa.GetString();
	// The description is the key that finds this origin's line again on later saves, so repeated
	// saves sum into one line.
	const DataStr descrizione(CString::Formatted(Testo(_T("Riportato da %s")), origine.GetString()));
	// nUltima tracks the highest line number; nRiportata tracks the line already carrying this
	// origin, or 0.
	int nUltima = 0, nRiportata = 0;
	bool bLinee = false;
	Kvz_LeggiDettaglio(GetUpdatableSqlSession(), this, id, aMese, [&](const Kvz_TPianoBaseRigaDett& rec) {
		bLinee = true;
		nUltima = std::max(nUltima, static_cast<int>(rec.f_Riga));
		if (rec.f_Descrizione == descrizione)
			nRiportata = rec.f_Riga;
	});
	// A month without detail lines keeps the change only on its row.
	if (!bLinee)
		return TRUE;
	Jex_TUPianoBaseRigaDett dettagli(this);
	dettagli.SetSqlSession(GetUpdatableSqlSession());
	const DataInt riga(nRiportata ? nRiportata : nUltima + 1);
	const TableReader::FindResult esito = dettagli.FindRecord(id, aMese, riga, TRUE);
	if (esito == TableReader::LOCKED)
	{
		dettagli.Free();
		// The warning names this document's account, not the plan being written.
		return InUso(GetTesta()->f_ContoKvz.GetString());
	}
	Kvz_TPianoBaseRigaDett* pLinea = dettagli.GetRecord();
	// A found line adds the change to its amount. A new line gets its key, the origin description
	// and the change as its amount.
	if (esito == TableReader::FOUND)
		pLinea->f_ImportoRateoDett = pLinea->f_ImportoRateoDett + dVariazione;
	else
	{
		pLinea->f_IDPianoBase = id;
		pLinea->f_Mese = aMese;
		pLinea->f_Riga = riga;
		pLinea->f_Descrizione = descrizione;
		pLinea->f_ImportoRateoDett = dVariazione;
	}
	dettagli.UpdateRecord();
	dettagli.Free();
	return TRUE;
}

BOOL Kvz_CAssestamentoDoc::SalvaAssestamento()
{
	const Kvz_TEnhPianoBaseTesta* pTesta = GetTesta();
	// No plan was loaded: nothing to write.
	if (!pTesta || pTesta->f_IDPianoBase.IsEmpty())
		return TRUE;
	// All three updaters use the updatable session, so every write below shares the document's
	// transaction.
	SqlSession* pSessione = GetUpdatableSqlSession();
	Jex_TUPianoBaseRighe righe(this);
	righe.SetSqlSession(pSessione);
	Jex_TUPianoBaseRigaDett dettagli(this);
	dettagli.SetSqlSession(pSessione);
	Kvz_TURipartizioniAssestamento ripartizioni(this);
	ripartizioni.SetSqlSession(pSessione);
	// Every early exit releases all three updaters before returning FALSE.
	auto ferma = [&] {
		righe.Free();
		dettagli.Free();
		ripartizioni.Free();
		return FALSE;
	};
	// The month rows come first, then the spread rows and the header. Propagation runs only after
	// the updaters are freed, and reads each plan with its own updaters.
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		if (!ScriviMese(*m_pDBTRighe->GetRiga(i), righe, dettagli, ripartizioni))
			return ferma();
	if (!CompletaRipartizioni(ripartizioni) || !ScriviTesta(*pTesta))
		return ferma();
	righe.Free();
	dettagli.Free();
	ripartizioni.Free();
	return PropagaAssestamento(*pTesta);
}

BOOL Kvz_CAssestamentoDoc::ScriviMese(Kvz_TEnhPianoBaseRighe& griglia, Jex_TUPianoBaseRighe& righe,
									  Jex_TUPianoBaseRigaDett& dettagli, Kvz_TURipartizioniAssestamento& ripartizioni)
{
	// The month row is read with a lock before it is overwritten.
	switch (righe.FindRecord(griglia.f_IDPianoBase, griglia.f_Mese, TRUE))
	{
	case TableReader::LOCKED: return InUso(griglia.f_ContoKvz.GetString());
	// A row that has vanished falls through: the buffer then takes the grid row and is written
	// again.
	case TableReader::NOT_FOUND:
		// Gone meanwhile: written again.
		ASSERT_RELEASE_FAILED("righe.FindRecord() == FOUND", "Kvz_CAssestamentoDoc::SalvaAssestamento", kSource);
		break;
	default:
		// The parents take the difference from the values loaded: they must still be the
		// stored ones, or another user's change would be carried twice.
		if (CambiataDopoApertura(*righe.GetRecord(), griglia))
		{
			AfxMessageBox(CString::Formatted(
							  Testo(_T("Il conto %s e' stato modificato da un altro utente dopo l'apertura: "
									   "riaprire il conto.")),
							  griglia.f_ContoKvz.GetString().GetString()),
						  MB_OK | MB_ICONWARNING);
			return FALSE;
		}
		break;
	}
	*righe.GetRecord() = griglia;
	// The whole grid row is written, l_ fields aside, including its adjustment and adjusted total.
	righe.UpdateRecord();

	const int nMese = griglia.f_Mese;
	// With no pending lines, the month's stored lines are loaded first, so the delete below does
	// not lose them.
	if (!GetArrayDettaglio(nMese))
		AggiornaArrayDettaglio(griglia.f_IDPianoBase, griglia.f_Mese);
	// All stored lines of the month are deleted before the pending ones are rewritten. Lines
	// removed in the detail document therefore disappear from the database.
	const CString cancellaDettagli = CString::Formatted("DELETE FROM \"%s\" WHERE \"IDPianoBase\" = ? AND \"Mese\" = ?",
														Kvz_TPianoBaseRigaDett::GetStaticName());
	GetUpdatableSqlSession()->ExecuteSQL(cancellaDettagli, {&griglia.f_IDPianoBase, &griglia.f_Mese});
	if (const Kvz_ArrayDettaglioRiga* pLinee = GetArrayDettaglio(nMese))
		for (int l = 0; l < pLinee->GetSize(); ++l)
		{
			const Kvz_TPianoBaseRigaDett* pLinea = pLinee->GetAt(l);
			// Each pending line is read locked by its own line number. It is then copied with the
			// plan id and month forced to the grid row's, whatever the copied line held.
			if (dettagli.FindRecord(griglia.f_IDPianoBase, griglia.f_Mese, pLinea->f_Riga, TRUE) == TableReader::LOCKED)
				return InUso(griglia.f_ContoKvz.GetString());
			*dettagli.GetRecord() = *pLinea;
			dettagli.GetRecord()->f_IDPianoBase = griglia.f_IDPianoBase;
			dettagli.GetRecord()->f_Mese = griglia.f_Mese;
			dettagli.UpdateRecord();
		}
	if (const Kvz_ArrayRipartizioniRiga* pRip = GetArrayRipartizioni(nMese))
		for (int r = 0; r < pRip->GetSize(); ++r)
		{
			const Kvz_TRipartizioniAssestamento* pMese = pRip->GetAt(r);
			// Spread rows are read without a lock, keyed by account, year and month. The pending
			// row overwrites the record whether or not it was found.
			if (ripartizioni.FindRecord(pMese->f_ContoKvz, pMese->f_Anno, pMese->f_Mese, FALSE) == TableReader::LOCKED)
				return InUso(pMese->f_ContoKvz.GetString());
			*ripartizioni.GetRecord() = *pMese;
			ripartizioni.UpdateRecord();
		}
	return TRUE;
}

BOOL Kvz_CAssestamentoDoc::CompletaRipartizioni(Kvz_TURipartizioniAssestamento& ripartizioni)
{
	// Every month of the account and year has its spread row.
	if (m_pDBTRighe->GetSize() == 0)
		return TRUE;
	// The account and year come from the last grid row.
	const Kvz_TEnhPianoBaseRighe* pUltima = m_pDBTRighe->GetRiga(m_pDBTRighe->GetUpperBound());
	// All twelve months are checked, whatever months the grid holds.
	for (int m = 1; m <= 12; ++m)
	{
		const TableReader::FindResult esito =
			ripartizioni.FindRecord(pUltima->f_ContoKvz, pUltima->f_Esercizio, DataInt(m), FALSE);
		if (esito == TableReader::LOCKED)
			return InUso(pUltima->f_ContoKvz.GetString());
		// Existing rows, including those ScriviMese just wrote, are left untouched. A missing
		// month gets a row with only its key set.
		if (esito == TableReader::FOUND)
			continue;
		Kvz_TRipartizioniAssestamento* pRec = ripartizioni.GetRecord();
		pRec->f_ContoKvz = pUltima->f_ContoKvz;
		pRec->f_Anno = pUltima->f_Esercizio;
		pRec->f_Mese = m;
		ripartizioni.UpdateRecord();
	}
	return TRUE;
}

BOOL Kvz_CAssestamentoDoc::ScriviTesta(const Kvz_TEnhPianoBaseTesta& aTesta)
{
	Jex_TUPianoBaseTesta testa(this);
	testa.SetSqlSession(GetUpdatableSqlSession());
	// The header is read with a lock before it is written.
	switch (testa.FindRecord(aTesta.f_IDPianoBase, TRUE))
	{
	case TableReader::LOCKED:
		testa.Free();
		return InUso(aTesta.f_ContoKvz.GetString());
	// A vanished header is rebuilt from the one loaded, then updated as below.
	case TableReader::NOT_FOUND:
		ASSERT_RELEASE_FAILED("testa.FindRecord() == FOUND", "Kvz_CAssestamentoDoc::SalvaAssestamento", kSource);
		*testa.GetRecord() = aTesta;
		break;
	default: break;
	}
	Kvz_TEnhPianoBaseTesta* pNuova = testa.GetRecord();
	pNuova->f_AssestPerTotale = m_bPerTotale;
	pNuova->f_AssestPerTotalePerc = m_bPerTotalePerc;
	pNuova->f_TipoBudget = m_TipoBudget;
	pNuova->f_DataUltModifica = AfxGetApplicationDate();
	// All ten totals are cleared, so only those of the chosen mode survive the write.
	for (DataDbl* p : std::initializer_list<DataDbl*>{
			 &pNuova->f_TotGeneraleRatei, &pNuova->f_TotRateiTrimestre1, &pNuova->f_TotRateiTrimestre2,
			 &pNuova->f_TotRateiTrimestre3, &pNuova->f_TotRateiTrimestre4, &pNuova->f_TotGeneraleAssestati,
			 &pNuova->f_TotAssestatiTrimestre1, &pNuova->f_TotAssestatiTrimestre2, &pNuova->f_TotAssestatiTrimestre3,
			 &pNuova->f_TotAssestatiTrimestre4})
		p->Clear();
	// Typing by total or by percentage total stores adjusted totals. Otherwise the adjustments are
	// stored.
	const BOOL bPerTotali = m_bPerTotale || m_bPerTotalePerc;
	// A whole-year split stores one general total with spread type 0. A quarterly split stores the
	// four quarters with type 1.
	if (m_bRipartTotale)
	{
		pNuova->f_TipoRipartizAssestamenti = DataEnum(E_KVZ_TIPORIPARTIZASSEST, 0);
		if (bPerTotali)
			pNuova->f_TotGeneraleAssestati = m_Totale;
		else
			pNuova->f_TotGeneraleRatei = double(m_Totale);
	}
	else
	{
		pNuova->f_TipoRipartizAssestamenti = DataEnum(E_KVZ_TIPORIPARTIZASSEST, 1);
		DataMon* assestati[] = {&pNuova->f_TotAssestatiTrimestre1, &pNuova->f_TotAssestatiTrimestre2,
								&pNuova->f_TotAssestatiTrimestre3, &pNuova->f_TotAssestatiTrimestre4};
		DataMon* ratei[] = {&pNuova->f_TotRateiTrimestre1, &pNuova->f_TotRateiTrimestre2, &pNuova->f_TotRateiTrimestre3,
							&pNuova->f_TotRateiTrimestre4};
		// For example, by adjustment with quarters 100, 0, 50, 0, TotRateiTrimestre1..4 get those
		// values and the four adjusted-total quarters stay cleared.
		for (size_t q = 0; q < 4; ++q)
			*(bPerTotali ? assestati[q] : ratei[q]) = m_Trimestri[q];
	}
	testa.UpdateRecord();
	testa.Free();
	return TRUE;
}

BOOL Kvz_CAssestamentoDoc::PropagaAssestamento(const Kvz_TEnhPianoBaseTesta& aTesta)
{
	// The progressive columns of every row are refreshed and no comparison panel is filled.
	// SalvaContoLegato reads l_ProgImportoRateo.
	RicalcolaTotali(-1);
	const DataStr padre = CalcolaContoPadre(aTesta.f_ContoKvz, m_Parametri);
	// An account-level document feeds the linked account, then its cost centres and jobs with a
	// percentage, then the parent chain.
	if (m_CentroCommessa.IsEmpty())
	{
		if (!SalvaContoKvzLegato() || !SalvaCentriCommesse())
			return FALSE;
		return SalvaContoPadre(padre);
	}
	// A cost-centre or job document first adds its month differences to the account's own plan,
	// then feeds the linked account.
	if (!SalvaContoDelCentro(aTesta.f_ContoKvz) || !SalvaContoKvzLegato())
		return FALSE;
	// The account's adjustment moved: its other splits with a percentage take their share of it, as
	// when the account itself is saved, whichever came first, their percentage or this adjustment.
	Kvz_RipartisciAgliAltri(GetUpdatableSqlSession(), this, m_Anno, aTesta.f_ContoKvz, aTesta.f_TipoCentroComm,
							aTesta.f_CentroCommessa);
	// m_pChiamante is dereferenced without a check. The selection document must still be open.
	const Kvz_CSelezAssestamentoDoc* pSel = m_pChiamante;
	const Kvz_TCentriCommesseContiKvz* pCdc =
		pSel->m_pDBTCdcComm ? pSel->m_pDBTCdcComm->GetCdc(pSel->m_pDBTCdcComm->GetCurrentRowIdx()) : nullptr;
	// When the selection lists accounts, a centre/job is chosen and the current centre row has a
	// percentage above epsilon, the parents are left as they are. The user is warned, and the save
	// still succeeds.
	if (pSel->m_pDBTConti->GetSize() > 0 && !pSel->m_CentroCommessa.IsEmpty() && pCdc &&
		pCdc->f_PercRipartizione > DataPerc::GetStaticEpsilon())
	{
		AfxMessageBox(Testo(_T("ATTENZIONE: L'inserimento non aggiorna i livelli superiori in quanto è stata "
							   "impostata\nla suddivisione a percentuale. Viene generata una squadratura dei dati ")),
					  MB_OK | MB_ICONWARNING);
		return TRUE;
	}
	return SalvaContoPadre(padre);
}

void Kvz_CAssestamentoDoc::ConcludiSalvataggio()
{
	// The pending lines and spreads are written, so they are dropped.
	SvuotaArrayDettagli();
	SvuotaArrayRipartizioni();
	m_Modificato = FALSE;
	MemorizzaValoriIniziali();
	// Old progressives take the current ones. For example, prog 300 with old 250 becomes old 300,
	// so the next save carries nothing to the linked account until something changes.
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		m_pDBTRighe->GetRiga(i)->l_OldProgImportoRateo = m_pDBTRighe->GetRiga(i)->l_ProgImportoRateo;
	// Only the propagated rows may differ from what was read: the header's options are the form's.
	Kvz_TEnhPianoBaseTesta* pTesta = m_pTRPianoBaseTesta->GetRecord();
	pTesta->f_TipoBudget = m_TipoBudget;
	pTesta->f_AssestPerTotale = m_bPerTotale;
	pTesta->f_AssestPerTotalePerc = m_bPerTotalePerc;
}

// Each level, from aConto up until CalcolaContoPadre yields an empty code, gets each month's
// adjustment minus its loaded value, added without a lock.
BOOL Kvz_CAssestamentoDoc::SalvaContoPadre(const DataStr& aConto)
{
	// Up to the top, also past levels without a plan.
	for (DataStr conto = aConto; !conto.IsEmpty(); conto = CalcolaContoPadre(conto, m_Parametri))
		if (!AggiornaPiano(IDPianoConto(conto), FALSE, FALSE,
						   [](const Kvz_TEnhPianoBaseRighe& g) { return g.f_ImportoRateo - g.l_OldImportoRateo; }))
			return FALSE;
	return TRUE;
}

// The running sums live inside the loop, so they restart at each level. Month m gets the
// cumulative difference up to m: old 10, 10 and new 15, 10 give +5 to month 1 and +5 to month 2.
// bInverti flips the sign.
BOOL Kvz_CAssestamentoDoc::SalvaContoPadrePatrimoniale(const DataStr& aConto, const DataBool& bInverti)
{
	const double segno = bInverti ? -1.0 : 1.0;
	for (DataStr conto = aConto; !conto.IsEmpty(); conto = CalcolaContoPadre(conto, m_Parametri))
	{
		// A flow change is carried into every later month of a balance sheet.
		double vecchio = 0, nuovo = 0;
		if (!AggiornaPiano(IDPianoConto(conto), FALSE, FALSE, [&](const Kvz_TEnhPianoBaseRighe& g) {
				vecchio += g.l_OldImportoRateo * segno;
				nuovo += g.f_ImportoRateo * segno;
				return nuovo - vecchio;
			}))
			return FALSE;
	}
	return TRUE;
}

BOOL Kvz_CAssestamentoDoc::SalvaContoKvzLegato()
{
	Kvz_TRAnagContiKvz conti(this);
	conti.SetSqlSession(GetUpdatableSqlSession());
	// An account missing from the year's register has nothing linked.
	if (conti.FindRecord(m_Anno, GetTesta()->f_ContoKvz) != TableReader::FOUND)
		return TRUE;
	const Kvz_TAnagContiKvz conto = *conti.GetRecord();
	// Type 1 accounts, and accounts with no linked code, feed nothing.
	if (conto.f_TipoConto == DataEnum(E_TIPOCONTO, 1) || conto.f_ContoCollegato.IsEmpty())
		return TRUE;
	// Each pair is a code fed by the linked account and the leaf that takes its change. The user
	// is warned when the leaf differs from the code. Each leaf is updated, then its parents with
	// the origin account's sign inversion.
	for (const auto& [codice, foglia] :
		 Kvz_ContiAlimentati(GetUpdatableSqlSession(), this, m_Anno, conto.f_ContoCollegato, m_Parametri))
	{
		if (foglia != codice)
			AfxMessageBox(CString::Formatted(Testo(_T("Il conto %s collegato al conto economico %s non è di ultimo "
													 "livello: il suo assestamento è riportato nel conto %s e da lì "
													 "nei livelli superiori.")),
											 codice.GetString().GetString(), conto.f_ContoKvz.GetString().GetString(),
											 foglia.GetString().GetString()),
						  MB_OK | MB_ICONWARNING);
		if (!SalvaContoLegato(foglia, conto) ||
			!SalvaContoPadrePatrimoniale(CalcolaContoPadre(foglia, m_Parametri), conto.f_InversioneSegno))
			return FALSE;
	}
	return TRUE;
}

BOOL Kvz_CAssestamentoDoc::SalvaContoLegato(const DataStr& aConto, const Kvz_TAnagContiKvz& aContoOrigine)
{
	// The leaf takes the change in progressive adjustment, read with a lock. For example, prog 300
	// with old 250 and inversion gives -50. Its parents then receive the cumulative flows from
	// SalvaContoPadrePatrimoniale.
	const double segno = aContoOrigine.f_InversioneSegno ? -1.0 : 1.0;
	return AggiornaPiano(IDPianoConto(aConto), TRUE, FALSE, [segno](const Kvz_TEnhPianoBaseRighe& g) {
		return (g.l_ProgImportoRateo - g.l_OldProgImportoRateo) * segno;
	});
}

BOOL Kvz_CAssestamentoDoc::SalvaContoDelCentro(const DataStr& aConto)
{
	// The account's own plan receives each month's difference from the loaded value, read with a
	// lock.
	return AggiornaPiano(IDPianoConto(aConto), TRUE, FALSE,
						 [](const Kvz_TEnhPianoBaseRighe& g) { return g.f_ImportoRateo - g.l_OldImportoRateo; });
}

BOOL Kvz_CAssestamentoDoc::SalvaCentriCommesse()
{
	// The account's centres and jobs for the year, sorted by centre then type.
	Kvz_TCentriCommesseContiKvz rec;
	SqlTable table(&rec, GetUpdatableSqlSession(), this);
	table.Open(FALSE, FALSE, TRUE);
	table.SelectAll();
	table.AddParam(_T("p1"), rec.f_Esercizio);
	table.AddFilterColumn(rec.f_Esercizio);
	table.AddParam(_T("p2"), rec.f_ContoKvz);
	table.AddFilterColumn(rec.f_ContoKvz);
	table.AddSortColumn(rec.f_CentroCommessa);
	table.AddSortColumn(rec.f_Tipo);
	table.SetParamValue(_T("p1"), m_Anno);
	table.SetParamValue(_T("p2"), GetTesta()->f_ContoKvz);
	// Rows with a percentage beyond epsilon are copied out, since rec is reused. The table is
	// closed before any write.
	std::vector<std::unique_ptr<Kvz_TCentriCommesseContiKvz>> centri;
	for (table.Query(); !table.IsEOF(); table.MoveNext())
		if (std::fabs(rec.f_PercRipartizione) > DataPerc::GetStaticEpsilon())
		{
			centri.push_back(std::make_unique<Kvz_TCentriCommesseContiKvz>());
			*centri.back() = rec;
		}
	table.Close();
	// Each centre's plan has every month's adjustment replaced, zero included, by the account's
	// adjustment times the percentage, rounded to cents. For example, 1000.00 at 33.33% gives
	// 333.30. A centre without a plan is skipped.
	for (const auto& pCdc : centri)
	{
		const double perc = pCdc->f_PercRipartizione;
		// The centre's share replaces its adjustment.
		if (!AggiornaPiano(Kvz_IDPianoBase(GetUpdatableSqlSession(), this, m_Anno, GetTesta()->f_ContoKvz, pCdc->f_Tipo,
									   pCdc->f_CentroCommessa),
						   FALSE, TRUE, [perc](const Kvz_TEnhPianoBaseRighe& g) {
							   return FormatHelpers::RoundDecimals(g.f_ImportoRateo * perc / 100.0, 2);
						   }))
			return FALSE;
	}
	return TRUE;
}
