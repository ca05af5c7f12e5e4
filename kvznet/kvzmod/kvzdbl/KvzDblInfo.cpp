#include "kvznet/kvzmod/kvzdbl/KvzDblInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TOperatoriStampe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TTmpRiclassificazioneTesta.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"

namespace {
const char* const kSource = "KvzDblInfo";
const char* const kMethod = "KvzDblInfo::GeneraTmpRiclassificazioneTesta";

KvzDblInfo g_KvzDblInfo;

// A failed step is shown to the user; the rebuild goes on with the next step.
void MostraErrore(const CException& e)
{
	if (e.IsKindOf(SqlException::GetThisClass()))
	{
		static_cast<const SqlException&>(e).ShowError(_T(""));
		return;
	}
	ASSERT_RELEASE_FAILED("e->IsKindOf((SqlException::GetThisClass()))", kMethod, kSource);
	AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
}

// Model codes as the database compares them.
struct MenoSenzaMaiuscole
{
	bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) < 0; }
};

// The operator's row of a model header.
void CopiaTesta(Kvz_TTmpRiclassificazioneTesta& riga, const Kvz_TRiclassificazioneTesta& testa,
				const DataInt& aEsercizio, const DataStr& aOperatore, BOOL bTuttiOperatori)
{
	riga.f_Operatore = aOperatore;
	riga.f_Esercizio = aEsercizio;
	riga.f_ModelloRiclassific = testa.f_ModelloRiclassific;
	riga.f_Descrizione = testa.f_Descrizione;
	riga.f_Priorita = testa.f_Priorita;
	riga.f_DataCreazione = testa.f_DataCreazione;
	riga.f_DataUltModifica = testa.f_DataUltModifica;
	riga.f_DataInizio = testa.f_DataInizio;
	riga.f_DataFine = testa.f_DataFine;
	riga.f_TipoModello = testa.f_TipoModello;
	riga.f_FormulaCalcParametrico = testa.f_FormulaCalcParametrico;
	riga.f_TuttiOperatori = bTuttiOperatori;
}

// Each row of the year (and of the value in a second column, when given) while the record holds
// it, in key order. A failure is shown: the rows seen before it count.
void PerAnno(SqlConnection& conn, SqlRecord& rec, DataObj& esercizio, const DataInt& aEsercizio, DataObj* pColonna,
			 const DataObj* pValore, const std::function<void()>& riga)
{
	try
	{
		SqlTable table(&rec, conn.GetDefaultSqlSession());
		table.Open(FALSE);
		table.SelectAll();
		table.AddParam("p1", esercizio);
		table.AddFilterColumn(esercizio);
		table.AddSortColumn(esercizio);
		table.SetParamValue("p1", aEsercizio);
		if (pColonna)
		{
			table.AddParam("p2", *pColonna);
			table.AddFilterColumn(*pColonna);
			table.AddSortColumn(*pColonna);
			table.SetParamValue("p2", *pValore);
		}
		for (table.Query(); !table.IsEOF(); table.MoveNext())
			riga();
		table.Close();
	}
	catch (const CException& e)
	{
		MostraErrore(e);
	}
}
}  // namespace

KvzDblInfo* AfxGetKvzDblInfo()
{
	return &g_KvzDblInfo;
}

void KvzDblInfo::GeneraTmpRiclassificazioneTesta(const DataStr& aOperatore)
{
	GeneraTmpRiclassificazioneTesta(aOperatore, DataInt(AfxGetApplicationDate().Year()));
}

void KvzDblInfo::GeneraTmpRiclassificazioneTesta(const DataStr& aOperatore, const DataInt& aEsercizio)
{
	SqlConnection* pConnection = AfxGetDefaultSqlConnection();
	if (!pConnection)
		return;

	// Committed on its own, whatever the callers have open: the old rows and the new in one
	// transaction, under the batches' lock, so that two prints rebuilding the copy at once (or one
	// behind a run) wait for each other instead of writing the same rows.
	CPLVContext context(pConnection, nullptr);
	if (!context.StartTransaction() || !context.KeepOutOtherBatches())
	{
		const CString testo = Kvz_TransazioneNonAperta(&context);
		const bool bOccupata = context.IsBusy();
		if (context.IsInTransaction())
			context.Rollback();
		AfxMessageBox(bOccupata ? testo : testo + " L'elenco dei modelli da stampare non è stato aggiornato.",
					  MB_OK | MB_ICONWARNING);
		return;
	}

	// The operator's rows of the year go first; the names are bound, never written into the text.
	bool bSvuotata = false;
	try
	{
		Kvz_TTmpRiclassificazioneTesta tmp(FALSE);
		CString sql = CString::Formatted("DELETE FROM %s WHERE %s=? AND %s=?", tmp.GetTableName().GetString(),
										 tmp.GetColumnName(&tmp.f_Esercizio).GetString(),
										 tmp.GetColumnName(&tmp.f_Operatore).GetString());
		context.GetUpdatableSqlSession()->ExecuteSQL(sql, {&aEsercizio, &aOperatore});
		bSvuotata = true;
	}
	catch (const CException& e)
	{
		MostraErrore(e);
	}

	// The models the work copy has: none once emptied, else those left are kept as they are.
	std::set<CString, MenoSenzaMaiuscole> presenti;
	if (!bSvuotata)
	{
		Kvz_TTmpRiclassificazioneTesta riga;
		PerAnno(*pConnection, riga, riga.f_Esercizio, aEsercizio, &riga.f_Operatore, &aOperatore,
				[&] { presenti.insert(riga.f_ModelloRiclassific.GetString()); });
	}

	// Each step's rows in a part of the transaction: a step that fails writes none of its models
	// (the next step may still add them), and the rest stays.
	std::vector<std::unique_ptr<Kvz_TTmpRiclassificazioneTesta>> righe;
	auto aggiungi = [&](const Kvz_TRiclassificazioneTesta& testa, BOOL bTuttiOperatori) {
		if (!presenti.insert(testa.f_ModelloRiclassific.GetString()).second)
			return;
		righe.push_back(std::make_unique<Kvz_TTmpRiclassificazioneTesta>());
		CopiaTesta(*righe.back(), testa, aEsercizio, aOperatore, bTuttiOperatori);
	};
	auto scrivi = [&] {
		if (righe.empty())
			return;
		const BOOL bParte = context.StartPart();
		try
		{
			Kvz_TTmpRiclassificazioneTesta riga;
			SqlTable table(&riga, context.GetUpdatableSqlSession());
			table.Open(TRUE);
			for (const auto& p : righe)
			{
				table.AddNew(TRUE);
				riga = *p;
				table.Update();
			}
			table.Close();
			if (bParte)
				context.EndPart(TRUE);
		}
		catch (const CException& e)
		{
			if (bParte)
				context.EndPart(FALSE);
			MostraErrore(e);
			for (const auto& p : righe)
				presenti.erase(p->f_ModelloRiclassific.GetString());
		}
		righe.clear();
	};

	// The year's model headers, read once: the models open to all operators first.
	std::map<CString, std::unique_ptr<Kvz_TRiclassificazioneTesta>, MenoSenzaMaiuscole> testate;
	{
		Kvz_TRiclassificazioneTesta testa;
		PerAnno(*pConnection, testa, testa.f_Esercizio, aEsercizio, nullptr, nullptr, [&] {
			if (testa.f_TuttiOperatori == TRUE)
				aggiungi(testa, TRUE);
			testate.emplace(testa.f_ModelloRiclassific.GetString(), std::make_unique<Kvz_TRiclassificazioneTesta>(testa));
		});
	}
	scrivi();

	// Then the models assigned to this operator; a model without a header of the year is left out.
	{
		Kvz_TOperatoriStampe operatore;
		PerAnno(*pConnection, operatore, operatore.f_Esercizio, aEsercizio, &operatore.f_OperatoreStampa, &aOperatore,
				[&] {
					if (auto it = testate.find(operatore.f_ModelloRiclassific.GetString()); it != testate.end())
						aggiungi(*it->second, FALSE);
				});
	}
	scrivi();
	if (!Kvz_ConfermaTransazione(&context))
		context.UnlockAll();
}
