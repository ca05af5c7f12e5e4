/*
 * Copies the grouped accounts of a year into another year. OnBatchExecute checks both years before
 * opening the batch transaction, then calls DuplicaPdc. DuplicaPdc reads the source year's
 * accounts in code order on the read-only session and writes each one through an updater on the
 * updatable session. When centres and jobs are wanted, it also copies each account's cost centres
 * and jobs, and PianoDelCentro gives each copied split a base plan. Any error rolls the whole run
 * back. Otherwise the run is committed through Kvz_ConfermaTransazione, and m_StatoElab shows the
 * outcome on the form that the view binds.
 */
#include "kvznet/kvzmod/kvzbatch/DuplicaContiEsercizio.h"

#include <algorithm>
#include <vector>

#include "kvznet/kvzmod/kvzcomponents/GestIds.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_CentriInUso.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_NuovoPianoBase.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_UtilizziConti.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseTesta.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// Source tag for the trace written when a SqlException is caught.
const char* const kSource = "DuplicaContiEsercizio";
// Status shown after a rollback. The next line's text is handed to Kvz_NonRegistrata when the
// commit fails.
const char* const kAnnullata = "Elaborazione annullata per errori: nessuna modifica registrata.";
const char* const kNonRegistrata = "Elaborazione non registrata: nessuna modifica salvata.";

enum : UINT
{
	// Consecutive control IDs. The view binds each one, and OnBatchExecute moves the focus back to
	// whichever year control it refuses.
	IDC_DUP_ESERC_DA = 31804,
	IDC_DUP_ESERC_A,
	IDC_DUP_STATO_ELAB,
	IDC_DUP_ANCHE_COMMCDC,
};

// Years a company's books can have: a typed 0 or a mistyped 20260 is refused.
bool EsercizioValido(const DataInt& anno)
{
	// Four-digit years only, so 1899 and 10000 are both refused.
	return anno >= 1900 && anno <= 9999;
}
}  // namespace

// The form opens on the application date's year as the source and the following year as the
// target, with cost centres and jobs included.
Kvz_CDuplicaContiEsercizioDoc::Kvz_CDuplicaContiEsercizioDoc()
	: m_EsercizioDa(AfxGetApplicationDate().Year()),
	  m_EsercizioA(AfxGetApplicationDate().Year() + 1),
	  m_ContatoreConti(0),
	  m_AncheCommCdc(TRUE)
{
}

BOOL Kvz_CDuplicaContiEsercizioDoc::OnAttachData()
{
	SetFormTitle(_T("Duplica PDC"));
	return TRUE;
}

void Kvz_CDuplicaContiEsercizioDoc::OnBatchExecute()
{
	// The years are checked before the transaction opens, so that a refusal leaves none open.
	const struct
	{
		const DataInt& anno;
		UINT nID;
		LPCTSTR szVuoto;
		LPCTSTR szErrato;
	} controlli[] = {
		{m_EsercizioDa, IDC_DUP_ESERC_DA, _T("Indicare l'esercizio di origine."),
		 _T("L'esercizio di origine %d non è valido.")},
		{m_EsercizioA, IDC_DUP_ESERC_A, _T("Indicare l'esercizio di destinazione."),
		 _T("L'esercizio di destinazione %d non è valido.")},
	};
	for (const auto& c : controlli)
		if (!EsercizioValido(c.anno))
		{
			// A year left at 0 is reported as missing; any other bad value, such as 20260, is
			// quoted in the message.
			AfxMessageBox(c.anno == 0 ? CString(c.szVuoto) : CString::Formatted(c.szErrato, int(c.anno)));
			SetCtrlFocus(c.nID);
			m_bBatchNotStarted = true;  // a refused run is no success
			return;
		}
	// If the transaction cannot start, the method returns without touching the status text.
	if (!StartBatchTransaction())
		return;

	BeginWaitCursor();
	// A run that met an error would leave the new year with part of its accounts: it keeps nothing.
	const BOOL bRiuscita = DuplicaPdc();
	// An abort only breaks DuplicaPdc's loop and is not a failure, so the accounts copied before
	// it are kept and committed.
	const BOOL bAborted = GetScheduler()->WasAborted();
	if (!bRiuscita)
	{
		GetContext()->Rollback();
		m_StatoElab = kAnnullata;
	}
	else
		m_StatoElab = bAborted ? CString(_T("Elaborazione interrotta su richiesta utente."))
							   : CString::Formatted("Elaborazione terminata. Inseriti %ld conti.", long(m_ContatoreConti));
	// A mistyped source year would otherwise end as a quiet success.
	if (bRiuscita && m_ContatoreConti == 0 && !bAborted)
		GetMessages()->Add(CString::Formatted("Nessun conto raggruppato nell'esercizio %d: nulla da duplicare.",
											  int(m_EsercizioDa)),
						   CMessages::MSG_WARNING);
	EndWaitCursor();
	GetMessages()->Show();
	// The commit is tried only after a successful run; a failed run has already been rolled back.
	const BOOL bRegistrata = bRiuscita && Kvz_ConfermaTransazione(GetContext());
	if (bRiuscita && !bRegistrata)
		m_StatoElab = Kvz_NonRegistrata(GetContext(), kNonRegistrata);
	if (!bRegistrata)
		m_bBatchNotStarted = true;	// a run that failed is no success
	SetProgressText(m_StatoElab.GetString());
	UpdateDataView();
}

// Gives a split a base plan in the target year only if Kvz_TestePianoBase finds no head there for
// its account, kind and centre or job. A new head is numbered through the ID and non-fiscal
// numbering managers, keyed and inserted, and then gets twelve rows, one per month. The centre's
// kind is rebuilt as an E_KVZ_TIPOCENTROCOMM value from its item value.
void Kvz_CDuplicaContiEsercizioDoc::PianoDelCentro(const Kvz_TCentriCommesseContiKvz& aCentro,
												   const DataEnum& aTipoMastro)
{
	SqlSession* pSession = GetUpdatableSqlSession();
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, aCentro.f_Tipo.GetItemValue());
	if (!Kvz_TestePianoBase(pSession, this, m_EsercizioA, aCentro.f_ContoKvz, tipo, aCentro.f_CentroCommessa).empty())
		return;
	const DataDate oggi = AfxGetApplicationDate();
	Kvz_TPianoBaseTesta testa;
	Kvz_IDManager idMng(DataEnum(E_KVZ_SPECIEARCHIVIO, 0), this);
	Kvz_NumNonFiscManager numMng(DataEnum(E_KVZ_TIPODOCUMENTO, 0), this);
	if (!Kvz_NumeraNuovoPianoBase(testa, oggi, idMng, numMng))
		throw SqlException(CString::Formatted("Impossibile numerare il piano base del conto %s, centro/commessa %s.",
											  aCentro.f_ContoKvz.GetString().GetString(),
											  aCentro.f_CentroCommessa.GetString().GetString()));
	Kvz_ChiaviTestaPianoBase(testa, m_EsercizioA, aCentro.f_ContoKvz, aCentro.f_CentroCommessa, tipo);
	// Inserted on the updatable session, inside the run's transaction, so a rollback removes it as
	// well.
	SqlTable teste(&testa, pSession, this);
	teste.Open(TRUE);
	teste.AddNew(FALSE);
	teste.Update();
	teste.Close();
	Kvz_TPianoBaseRighe riga;
	SqlTable righe(&riga, pSession, this);
	righe.Open(TRUE);
	// Each month's row points at the head through the f_IDPianoBase value left on testa after the
	// numbering and the head's Update.
	for (int nMese = 1; nMese <= 12; ++nMese)
	{
		Kvz_PreparaRigaPianoBase(riga, testa.f_IDPianoBase, nMese, m_EsercizioA, aCentro.f_ContoKvz,
								 aCentro.f_CentroCommessa, tipo, aTipoMastro);
		righe.AddNew(FALSE);
		righe.Update();
	}
	righe.Close();
}

BOOL Kvz_CDuplicaContiEsercizioDoc::DuplicaPdc()
{
	// Reset on every run. copiati collects the codes written, for the recount of uses at the end.
	m_ContatoreConti = 0;
	std::vector<CString> copiati;
	try
	{
		Kvz_TEnhAnagContiKvz conto;
		SqlTable conti(&conto, GetReadOnlySqlSession(), this);
		conti.Open(FALSE);
		conti.SelectAll();
		conti.AddParam("p1", conto.f_Esercizio);
		conti.AddFilterColumn(conto.f_Esercizio);
		conti.AddSortColumn(conto.f_ContoKvz);
		conti.SetParamValue("p1", m_EsercizioDa);

		Kvz_TUAnagContiKvz aggConti(this, GetMessages());
		aggConti.SetSqlSession(GetUpdatableSqlSession());
		aggConti.SetAutocommit(TRUE);
		Kvz_TUCentriCommesseContiKvz aggCentri(this, GetMessages());
		aggCentri.SetSqlSession(GetUpdatableSqlSession());
		aggCentri.SetAutocommit(TRUE);

		Kvz_TCentriCommesseContiKvz centro;
		SqlTable centri(&centro, GetReadOnlySqlSession(), this);
		// The centre table is opened only when centres and jobs are wanted; its p2 parameter is
		// set per account inside the loop.
		if (m_AncheCommCdc)
		{
			centri.Open(FALSE);
			centri.SelectAll();
			centri.AddParam("p1", centro.f_Esercizio);
			centri.AddFilterColumn(centro.f_Esercizio);
			centri.AddParam("p2", centro.f_ContoKvz);
			centri.AddFilterColumn(centro.f_ContoKvz);
			centri.SetParamValue("p1", m_EsercizioDa);
		}

		long nConti = 0, nConto = 0;
		{
			// The count first, for the progress.
			Kvz_TEnhAnagContiKvz contato;
			DataLng n;
			SqlTable conta(&contato, GetReadOnlySqlSession(), this);
			conta.Open(FALSE);
			conta.SelectSqlFun("COUNT(*)", n);
			conta.AddParam("p1", contato.f_Esercizio);
			conta.AddFilterColumn(contato.f_Esercizio);
			conta.SetParamValue("p1", m_EsercizioDa);
			conta.Query();
			// If the count returns no row, the total is 0; the max below then keeps the progress
			// from showing "n of 0".
			nConti = conta.IsEOF() ? 0 : static_cast<long>(n);
			conta.Close();
		}
		for (conti.Query(); !conti.IsEOF(); conti.MoveNext())
		{
			if (GetScheduler()->IsAborted())
				break;
			++nConto;
			m_StatoElab = CString::Formatted("Conto %s %s (%ld di %ld) ...", conto.f_ContoKvz.GetString().GetString(),
											 conto.f_Descrizione.GetString().GetString(), nConto,
											 std::max(nConto, nConti));
			SetProgressText(m_StatoElab.GetString());
			UpdateDataView();

			// Found or not, the row becomes the source's: every column, in the new year.
			aggConti.FindRecord(m_EsercizioA, conto.f_ContoKvz, FALSE);
			Kvz_TEnhAnagContiKvz* pNuovo = aggConti.GetRecord();
			*pNuovo = conto;
			pNuovo->f_Esercizio = m_EsercizioA;
			if (!aggConti.UpdateRecord())
				throw SqlException(CString::Formatted("Il conto %s non è stato scritto nell'esercizio %d.",
													  conto.f_ContoKvz.GetString().GetString(), int(m_EsercizioA)));
			// Counted only after a successful write, so the total reported is the number of
			// accounts actually in the new year.
			m_ContatoreConti = long(m_ContatoreConti) + 1;
			copiati.push_back(conto.f_ContoKvz.GetString());

			if (!m_AncheCommCdc)
				continue;
			centri.SetParamValue("p2", conto.f_ContoKvz);
			for (centri.Query(); !centri.IsEOF(); centri.MoveNext())
			{
				aggCentri.FindRecord(m_EsercizioA, centro.f_ContoKvz, centro.f_CentroCommessa, centro.f_Tipo, FALSE);
				Kvz_TCentriCommesseContiKvz* pRiga = aggCentri.GetRecord();
				*pRiga = centro;
				pRiga->f_Esercizio = m_EsercizioA;
				if (!aggCentri.UpdateRecord())
					throw SqlException(CString::Formatted("Il centro/commessa %s del conto %s non è stato scritto.",
														  centro.f_CentroCommessa.GetString().GetString(),
														  centro.f_ContoKvz.GetString().GetString()));
				// A split stands on its base plan.
				PianoDelCentro(centro, conto.f_TipoMastro);
			}
		}
		if (m_AncheCommCdc)
			centri.Close();
		conti.Close();
	}
	catch (const SqlException& e)
	{
		// Every write failure above ends here as a SqlException. The rows already written are
		// undone by the caller's rollback.
		ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), "Kvz_CDuplicaContiEsercizioDoc::DuplicaPdc",
							 kSource);
		e.ShowError();
		return FALSE;
	}
	// The new year's formulas may name the accounts made, through the ranges of their symbols.
	return Kvz_RicontaUtilizziConti(this, m_EsercizioA, copiati);
}

// The two year fields take the year field rule; the status is a read-only text that OnBatchExecute
// and the loop keep updating.
void Kvz_CDuplicaContiEsercizioView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CDuplicaContiEsercizioDoc*>(GetDocument());
	AddLink(IDC_DUP_ESERC_DA, _T("Duplicare il piano dei conti a partire dall'esercizio:"), RUNTIME_CLASS(CIntEdit),
			&pDoc->m_EsercizioDa);
	pDoc->m_EsercizioDa.SetFieldRule(FieldRule::AnYear());
	AddLink(IDC_DUP_ESERC_A, _T("nel nuovo esercizio:"), RUNTIME_CLASS(CIntEdit), &pDoc->m_EsercizioA);
	pDoc->m_EsercizioA.SetFieldRule(FieldRule::AnYear());
	AddLink(IDC_DUP_ANCHE_COMMCDC, _T("Anche commesse e centri di costo"), RUNTIME_CLASS(CBoolButton),
			&pDoc->m_AncheCommCdc);
	AddLink(IDC_DUP_STATO_ELAB, _T("Stato elaborazione"), RUNTIME_CLASS(CStrStatic), &pDoc->m_StatoElab);
}
