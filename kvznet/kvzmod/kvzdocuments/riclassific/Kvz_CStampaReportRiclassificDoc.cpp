/*
 * Collects the year, month range, model or grouping code, data kind and column for a
 * reclassification statement. It reads the stored results into three four-month period lists of
 * rows, then runs the chosen report. OnBatchExecute checks the inputs, opens the transaction and
 * calls EstraiDati, which calls EstraiRisultati once per code and MembriRaggruppamento for a
 * grouping's members. EseguiReport then prints, and the report reads the filled m_Quadrim back
 * through Kvz_GetRigaQuadrim1..3 and asks Kvz_GetValoreDelMese for single months. The period lists
 * and m_nQuadrim are shared state, rebuilt on each run.
 */
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CStampaReportRiclassificDoc.h"

#include <cmath>
#include <map>
#include <string>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/KvzDblInfo.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificatoTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TTmpRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Progressivi.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/ReportRun.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvrendoviewer/ReportDefinition.h"

namespace {
// Passed to the release assert in ShowSqlError to name where the failure was traced.
const char* const kSource = "Kvz_CStampaReportRiclassificDoc";
// Fallback namespace for the default report when the document has none; also the namespace the
// report chooser lists.
const char* const kDocumentNs = "KvzNet.KvzMod.KvzDocuments.BDStampaReportRiclassific";
// Rows of this kind are never read for the statement.
const WORD kTipoRigaEsclusa = 7;
const WORD kTipoRigaTitolo = 4;  // heads the rows under it, no values

// Control identifiers bound in BuildDataControlLinks and routed in the message map.
enum : UINT
{
	IDC_STP_RCL_PBASE_TIPO_DATO = 52000,
	IDC_STP_RCL_PBASE_ESERCIZIO = 52001,
	IDC_STP_RCL_PBASE_MESE = 52002,
	IDC_STP_RCL_PBASE_MODELLO = 52003,
	IDC_STP_RCL_PBASE_DESCRI_MODELLO = 52004,
	IDC_STP_RCL_PBASE_DALMESE = 52005,
	IDC_STP_RCL_PBASE_IS_MODELLO = 52006,
	IDC_STP_RCL_PBASE_IS_RAGGRUPP = 52007,
	IDC_STP_RCL_PBASE_COLONNA = 52008,
	IDC_STP_RCL_PBASE_SCELTA_REPORT = 52009,
	IDC_STP_RCL_PBASE_TITOLO = 52010,
	IDC_STP_RCL_PBASE_PARAMETRI = 52011,
};

// Shows a caught SQL failure to the user. Each read method ends its try block here, so a failed
// read yields what was gathered so far.
void ShowSqlError(const SqlException& e, const char* method)
{
	ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), method, kSource);
	e.ShowError();
}

// Reads a numeric column by name. It gives 0 when the column name is empty, the record has no such
// column, or the column is not a DataDbl.
double FieldValue(const SqlRecord& rec, const CString& column)
{
	if (column.IsEmpty())
		return 0;
	const DataObj* p = rec.GetDataObjFromColumnName(column);
	return p && p->IsKindOf(RUNTIME_CLASS(DataDbl)) ? static_cast<const DataDbl*>(p)->GetValue() : 0;
}
}  // namespace

// The results of the range read once, with what the progressives need: the statement is
// built from memory and writes nothing back.
class Kvz_CStampaReportRiclassificDoc::Estrazione
{
public:
	struct Riga
	{
		CString codice;
		CString descrizione;
		DataEnum tipoRiga;
		// Month number; (mese - 1) / 4 picks the period and (mese - 1) % 4 the slot within it.
		int mese = 0;
		bool esclusa = false;  // of the kind never printed
		double valore = 0;     // the column's value field
		double riportato = 0;  // the column's reported-total field
		CString segno, dividendo, divisore;
	};
	// A code's rows in the range (every kind), first by position then month.
	struct Codice
	{
		std::vector<size_t> righe;
		// Position of the code's first row read; rows arrive by position, so this is its lowest.
		int posizione = 0;
	};

	// Rows in query order; Codice::righe holds indices into this vector, so rows are only
	// appended.
	std::vector<Riga> m_Righe;
	std::map<CString, Codice> m_Codici;
	// Filled only when reading a model; for groupings the settings come from the result rows
	// themselves.
	std::map<CString, kvzdocuments::ProgressivoCodice> m_RigheModello;  // selection by model: the model rows' settings
};


BEGIN_MESSAGE_MAP(Kvz_CStampaReportRiclassificDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_STP_RCL_PBASE_ESERCIZIO, OnEsercizioChanged)
	ON_EN_VALUE_CHANGED(IDC_STP_RCL_PBASE_IS_MODELLO, OnModelloRaggruppChanged)
	ON_EN_VALUE_CHANGED(IDC_STP_RCL_PBASE_IS_RAGGRUPP, OnModelloRaggruppChanged)
	ON_EN_VALUE_CHANGED(IDC_STP_RCL_PBASE_MODELLO, OnModelloChanged)
	ON_EN_VALUE_CHANGED(IDC_STP_RCL_PBASE_COLONNA, OnColonnaChanged)
	ON_BN_CLICKED(IDC_STP_RCL_PBASE_SCELTA_REPORT, OnSceltaReport)
END_MESSAGE_MAP()

Kvz_CStampaReportRiclassificDoc::Kvz_CStampaReportRiclassificDoc()
	: m_Esercizio(AfxGetApplicationDate().Year()),
	  m_DalMese(1),
	  m_AlMese(AfxGetApplicationDate().Month()),
	  m_TipoDato(E_KVZ_TIPODATOPBASE, 0),
	  m_IsModello(TRUE),
	  m_IsRaggrupp(FALSE),
	  m_Colonna("0")
{
	// Codes are entered and compared in upper case.
	m_Modello.SetUpperCase();
	m_Colonna.SetUpperCase();
}

Kvz_CStampaReportRiclassificDoc::~Kvz_CStampaReportRiclassificDoc() = default;

// Attaches the two code lookups, builds the operator's temporary model header table, and picks the
// default report.
BOOL Kvz_CStampaReportRiclassificDoc::OnAttachData()
{
	SetFormTitle(_T("Stampa report riclassificazione"));
	const CString operatore = AfxGetLoginInfos() ? AfxGetLoginInfos()->m_strUserName : CString();
	m_pHKLModello = new KVZ_HKLTmpRiclassificazioneTesta;
	Attach(m_pHKLModello, _T("HKLModello"));
	m_pHKLModello->SetSelEsercizio(DataInt(AfxGetApplicationDate().Year()));
	m_pHKLModello->SetSelOperatore(DataStr(operatore));
	m_pHKLRaggrupp = new Kvz_HKLCodRaggrupp;
	Attach(m_pHKLRaggrupp, _T("HKLRaggrupp"));
	m_pHKLRaggrupp->EnableAddOnFly(FALSE);
	// Must run before the model lookup is used, since that lookup reads the temporary table for
	// this operator.
	AfxGetKvzDblInfo()->GeneraTmpRiclassificazioneTesta(DataStr(operatore));
	m_nsReport = CPLVNamespace(AfxGetDocumentDefaultReport(GetNamespace().IsValid() ? GetNamespace().GetPathName()
																					  : CString(kDocumentNs)));
	return TRUE;
}

void Kvz_CStampaReportRiclassificDoc::OnEsercizioChanged()
{
	// Keeps the model lookup filtered to the year being printed.
	m_pHKLModello->SetSelEsercizio(m_Esercizio);
}

// Switching between model and grouping empties the code, because a code of one kind means nothing
// to the other lookup.
void Kvz_CStampaReportRiclassificDoc::OnModelloRaggruppChanged()
{
	m_Modello.Clear();
	m_DescriModello.Clear();
	// The control pointer is set in BuildDataControlLinks; without it only the fields are cleared.
	if (m_pModelloCtrl)
		m_pModelloCtrl->ReattachHotKeyLink(m_IsModello ? static_cast<HotKeyLinkObj*>(m_pHKLModello) : m_pHKLRaggrupp);
	UpdateDataView();
}

// The description comes from the lookup that matches the current selection, whose record holds the
// chosen code.
void Kvz_CStampaReportRiclassificDoc::OnModelloChanged()
{
	if (m_Modello.IsEmpty())
		m_DescriModello.Clear();
	else if (m_IsModello)
		m_DescriModello = m_pHKLModello->GetRecord()->f_Descrizione;
	else
		m_DescriModello = m_pHKLRaggrupp->GetRecord()->f_Descrizione;
	UpdateDataView();
}

// Validates the column as soon as it is typed and returns focus to it when it is not valid;
// OnBatchExecute checks it again.
void Kvz_CStampaReportRiclassificDoc::OnColonnaChanged()
{
	if (kvzdocuments::ColonnaDaStampare(m_Colonna.GetString()).IsValid())
		return;
	AfxMessageBox(kvzdocuments::kColonnaErrata);
	SetCtrlFocus(IDC_STP_RCL_PBASE_COLONNA);
}

// A cancelled dialog or an empty name keeps the current report.
void Kvz_CStampaReportRiclassificDoc::OnSceltaReport()
{
	if (ReportMngDlg(m_strReportName, kDocumentNs).DoModal() == IDOK && !m_strReportName.IsEmpty())
		m_nsReport = CPLVNamespace(m_strReportName);
}

// Checks run in order, and only the first failure is shown. Because the first month must be at
// least 1, the last at most 12, and the first not after the last, a last month below 1 or a first
// month above 12 is also caught. For example, 3 to 2 is rejected, and 1 to 12 passes.
void Kvz_CStampaReportRiclassificDoc::OnBatchExecute()
{
	CString errore;
	if (m_Modello.IsEmpty())
		errore = "Indicare il modello di riclassificazione.";
	else if (m_Colonna.IsEmpty())
		errore = "Indicare la colonna da stampare.";
	// A column or month range that reads nothing would print a statement of zeros.
	else if (!kvzdocuments::ColonnaDaStampare(m_Colonna.GetString()).IsValid())
		errore = kvzdocuments::kColonnaErrata;
	else if (m_DalMese < 1 || m_AlMese > 12 || m_DalMese > m_AlMese)
		errore = CString::Formatted("Mesi errati (dal mese %d al mese %d): indicare mesi da 1 a 12, il primo non "
									"oltre l'ultimo.",
									m_DalMese.GetValue(), m_AlMese.GetValue());
	if (!errore.IsEmpty())
	{
		AfxMessageBox(errore);
		// Marks the batch as not run so the scheduler does not treat it as completed.
		m_bBatchNotStarted = true;
		return;
	}
	if (!StartBatchTransaction())
		return;
	BeginWaitCursor();
	// Empties the row counts before extraction, so the report sees no rows if extraction stops
	// early.
	for (int& n : m_nQuadrim)
		n = -1;
	// If the run is aborted after extraction, no report is printed, but the transaction is still
	// confirmed.
	const BOOL bEstratti = EstraiDati();
	if (!bEstratti)
	{
		AfxMessageBox("Nessun dato estratto per i parametri impostati.");
		m_bBatchNotStarted = true;
	}
	else if (!GetScheduler()->IsAborted())
		EseguiReport();
	EndWaitCursor();
	UpdateDataView();
	if (bEstratti)
	{
		if (!Kvz_ConfermaTransazione(GetContext()))
			m_bBatchNotStarted = true;
	}
	else
	{
		// Nothing was read, so locks are released and the transaction is undone rather than
		// confirmed.
		GetContext()->UnlockAll();
		GetContext()->Rollback();
	}
}

// Warns about the excluded adjustments, then hands the parameter setup to the shared report
// procedure.
void Kvz_CStampaReportRiclassificDoc::EseguiReport()
{
	// Adjustments the data kind leaves out are said here and on the print.
	const CString nota = kvzdocuments::AssestamentiEsclusi(this, m_Esercizio, m_TipoDato);
	if (!nota.IsEmpty())
		Message(nota, CMessages::MSG_WARNING);
	// Fills the report's input parameters and output file name. The months are padded to two
	// digits, so months 1 and 4 give a name ending in _01-04.
	auto setInputs = [&](CRendoInfo& info) {
		info.AddParam("w_ModelloInput", m_Modello);
		info.AddParam("w_EsercInput", m_Esercizio);
		info.AddParam("w_AlMeseInput", m_AlMese);
		info.AddParam("w_DalMeseInput", m_DalMese);
		info.AddParam("w_TipoDatoPBase", m_TipoDato);
		info.AddParam("w_ColonnaInput", m_Colonna);
		info.AddParam("w_NotaAssestamenti", DataStr(nota));
		// The model (or grouping), year and months: CE and SP of one year are files apart.
		info.m_strFileName = CString::Formatted("%s_%d_%02d-%02d", m_Modello.GetString().GetString(),
												 m_Esercizio.GetValue(), m_DalMese.GetValue(), m_AlMese.GetValue());
	};
	kvzdocuments::EseguiReportProcedura(this, m_pReport, m_nsReport, setInputs);
}

// Returns TRUE when the selected code or any grouping member has printable rows. m_nQuadrim ends
// as each period's last index, or -1 when that period is empty.
BOOL Kvz_CStampaReportRiclassificDoc::EstraiDati()
{
	for (auto& q : m_Quadrim)
		q.clear();
	// The selected code is read first, so for a grouping its own results head each period.
	BOOL bLetto = EstraiRisultati(m_Modello, m_IsRaggrupp);
	// Each block of rows of a code under its title row, in each period it has rows in.
	auto intitola = [&](const size_t (&prima)[3], const CString& codice, const CString& descrizione) {
		// Only periods that gained rows since prima get a title. A member that added rows to
		// period 2 alone is titled there only.
		for (int q = 0; q < 3; ++q)
			if (m_Quadrim[q].size() > prima[q])
			{
				kvzdocuments::RigaQuadrimestre titolo;
				titolo.Codice = codice;
				titolo.Descrizione = descrizione;
				titolo.TipoRiga = DataEnum(E_KVZ_TIPORIGA, kTipoRigaTitolo);
				m_Quadrim[q].insert(m_Quadrim[q].begin() + static_cast<std::ptrdiff_t>(prima[q]), titolo);
			}
	};
	// A grouping's sum first, then each member's own block.
	bool bMembri = false;
	if (m_IsRaggrupp)
		for (const auto& [membro, descrizione] : MembriRaggruppamento())
		{
			if (GetScheduler()->IsAborted())
				break;
			// Each period's size before this member, marking where its block begins.
			size_t prima[3];
			for (int q = 0; q < 3; ++q)
				prima[q] = m_Quadrim[q].size();
			// Members are read the grouping way: sign and operands come from their results, and
			// rows of the excluded kind are skipped.
			if (!EstraiRisultati(DataStr(membro), TRUE))
				continue;
			bLetto = TRUE;
			bMembri = true;
			intitola(prima, membro, descrizione);
		}
	// With members present, the grouping's own rows get a title at the top of each non-empty
	// period, above the member blocks.
	if (bMembri)
		intitola({0, 0, 0}, m_Modello.GetString(), CString("Somma dei membri"));
	for (int q = 0; q < 3; ++q)
		m_nQuadrim[q] = static_cast<int>(m_Quadrim[q].size()) - 1;
	return bLetto;
}

// The grouping's members that have results of the year, by code, with the description of their
// results.
std::vector<std::pair<CString, CString>> Kvz_CStampaReportRiclassificDoc::MembriRaggruppamento()
{
	// Pairs of member code and description; the description stays empty when the year has no
	// result header for that model.
	std::vector<std::pair<CString, CString>> membri;
	try
	{
		Kvz_TRiclassificazioneRaggrupp rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE);
		t.SelectAll();
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_CodRaggrupp);
		t.AddFilterColumn(rec.f_CodRaggrupp);
		t.SetParamValue("p1", m_Esercizio);
		t.SetParamValue("p2", m_Modello);
		t.AddSortColumn(rec.f_ModelloRiclassific);
		// Members come sorted by model code for the selected year and grouping.
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			membri.emplace_back(rec.f_ModelloRiclassific.GetString(), CString());
		t.Close();
		// The year's result headers read once (a grouping may have ten thousand members); a model's
		// first header in key order gives its description.
		Kvz_TRiclassificatoTesta testa;
		SqlTable d(&testa, GetReadOnlySqlSession(), this);
		d.Open(FALSE);
		d.SelectAll();
		d.AddParam("p1", testa.f_Esercizio);
		d.AddFilterColumn(testa.f_Esercizio);
		d.SetParamValue("p1", m_Esercizio);
		d.AddSortColumn(testa.f_TipoElaborazione);
		d.AddSortColumn(testa.f_ModelloRiclassific);
		// Keyed through the Utf8LessNoCase comparator. emplace keeps the first entry per key, so
		// the header that sorts first by processing type wins.
		std::map<std::string, CString, Utf8LessNoCase> descrizioni;
		for (d.Query(); !d.IsEOF(); d.MoveNext())
			descrizioni.emplace(testa.f_ModelloRiclassific.GetString().str(), testa.f_Descrizione.GetString());
		d.Close();
		for (auto& [membro, descrizione] : membri)
			if (const auto it = descrizioni.find(membro.str()); it != descrizioni.end())
				descrizione = it->second;
	}
	catch (const SqlException& ex)
	{
		ShowSqlError(ex, "Kvz_CStampaReportRiclassificDoc::MembriRaggruppamento");
	}
	return membri;
}

// The results of one model or grouping code appended to the periods' rows; FALSE when it has none.
BOOL Kvz_CStampaReportRiclassificDoc::EstraiRisultati(const DataStr& aCodice, BOOL bRaggrupp)
{
	// The column decides which value and reported-total fields are read. An unknown column gives
	// empty names, and FieldValue then reads 0.
	const kvzdocuments::ColonnaRisultati colonna = kvzdocuments::ColonnaDaStampare(m_Colonna.GetString());
	const int nDal = m_DalMese, nAl = m_AlMese;
	Estrazione e;
	BOOL bLetto = FALSE;
	try
	{
		// Every row of the range, of every kind: the progressives of a model's codes read the
		// rows of the kind never printed too.
		Kvz_TRiclassificato rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE);
		t.SelectAll();
		// The shared filter limits the rows to the year, the code and the month range.
		kvzdocuments::FiltraRisultati(t, rec, m_Esercizio, aCodice, m_DalMese, m_AlMese);
		t.AddParam("p5", rec.f_TipoDatoPianoBase);
		t.AddFilterColumn(rec.f_TipoDatoPianoBase);
		t.SetParamValue("p5", m_TipoDato);
		// By code within a position: two codes at one position must not interleave.
		t.AddSortColumn(rec.f_Posizione);
		t.AddSortColumn(rec.f_CodRiclassificato);
		t.AddSortColumn(rec.f_Mese);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			Estrazione::Riga r;
			r.codice = rec.f_CodRiclassificato.GetString();
			r.descrizione = rec.f_Descrizione.GetString();
			r.tipoRiga = rec.f_TipoRiga;
			r.mese = rec.f_Mese;
			// These rows are kept for progressive operands but skipped when the periods are
			// filled.
			r.esclusa = rec.f_TipoRiga.GetItemValue() == kTipoRigaEsclusa;
			r.valore = FieldValue(rec, colonna.valore);
			r.riportato = FieldValue(rec, colonna.riportato);
			r.segno = rec.f_SegnoDaApplicare.GetString();
			r.dividendo = rec.f_CodRiclDividendoProgr.GetString();
			r.divisore = rec.f_CodRiclDivisoreProgr.GetString();
			// operator[] creates the code's entry on its first row.
			Estrazione::Codice& c = e.m_Codici[r.codice];
			if (c.righe.empty())
				c.posizione = rec.f_Posizione;
			c.righe.push_back(e.m_Righe.size());
			e.m_Righe.push_back(std::move(r));
		}
		t.Close();
		// For a model, each code's sign and operands are read from the model's own rows, leaving
		// out the excluded kind.
		if (!bRaggrupp)
		{
			Kvz_TRiclassificazioneRighe riga;
			SqlTable m(&riga, GetReadOnlySqlSession(), this);
			m.Open(FALSE);
			m.Select(riga.f_CodRiclassificato);
			kvzdocuments::SelezionaProgressivo(m, riga);
			m.AddParam("p7", riga.f_Esercizio);
			m.AddFilterColumn(riga.f_Esercizio);
			m.AddParam("p8", riga.f_ModelloRiclassific);
			m.AddFilterColumn(riga.f_ModelloRiclassific);
			m.AddParam("p12", riga.f_TipoRiga);
			m.AddFilterColumn(riga.f_TipoRiga, "<>");
			m.SetParamValue("p7", m_Esercizio);
			m.SetParamValue("p8", aCodice);
			m.SetParamValue("p12", DataEnum(E_KVZ_TIPORIGA, kTipoRigaEsclusa));
			for (m.Query(); !m.IsEOF(); m.MoveNext())
				e.m_RigheModello[riga.f_CodRiclassificato.GetString()] = kvzdocuments::ProgressivoDellaRiga(riga);
			m.Close();
		}
	}
	catch (const SqlException& ex)
	{
		ShowSqlError(ex, "Kvz_CStampaReportRiclassificDoc::EstraiDati");
	}

	// A code's value over the range as printed: kinds 2 and 3 take their first or last month
	// alone (column 9 its last), every other kind the sum. By model an operand may be a row of the kind never
	// printed; by grouping only the printed kinds count.
	auto valoreDi = [&](const CString& codice) {
		// An operand with no rows in the range counts as 0.
		auto it = e.m_Codici.find(codice);
		if (it == e.m_Codici.end() || it->second.righe.empty())
			return 0.0;
		// The kind of the code's first row sets the rule for the whole code.
		const WORD nTipo = kvzdocuments::TipoPerPeriodo(e.m_Righe[it->second.righe.front()].tipoRiga.GetItemValue(),
														m_Colonna.GetString());
		// With months 3 to 7, kind 2 sums month 3 only, kind 3 month 7 only, and other kinds
		// months 3 to 7.
		const int nDa = nTipo == 3 ? nAl : nDal;
		const int nA = nTipo == 2 ? nDal : nAl;
		double somma = 0;
		for (size_t i : it->second.righe)
		{
			const Estrazione::Riga& x = e.m_Righe[i];
			if ((bRaggrupp && x.esclusa) || x.mese < nDa || x.mese > nA)
				continue;
			somma += x.valore;
		}
		return somma;
	};
	// By grouping the results carry each code's sign and operands; by model its row does.
	std::map<CString, kvzdocuments::ProgressivoCodice> progressivi;
	// Each code takes its sign and operands from its first printable row.
	if (bRaggrupp)
	{
		for (const auto& [codice, c] : e.m_Codici)
			for (size_t i : c.righe)
				if (!e.m_Righe[i].esclusa)
				{
					const Estrazione::Riga& r = e.m_Righe[i];
					progressivi[codice] = {r.segno, r.dividendo, r.divisore};
					break;
				}
	}
	else
		progressivi = e.m_RigheModello;
	// Computes each code's progressive from these settings and from valoreDi for the operands.
	kvzdocuments::ProgressiviCalcolati calcolo(progressivi, valoreDi);

	// Points into the period list being filled. It is reset whenever the period or the code
	// changes, so it always points to the row just added.
	kvzdocuments::RigaQuadrimestre* pUltima = nullptr;
	int nUltimoPeriodo = -1;
	for (const Estrazione::Riga& r : e.m_Righe)
	{
		if (GetScheduler()->IsAborted())
			break;
		if (r.esclusa)
			continue;
		bLetto = TRUE;
		// Months 1 to 4 give period 0, 5 to 8 give 1, and 9 to 12 give 2; months outside 1 to 12
		// are counted as read but not placed.
		const int nPeriodo = (r.mese - 1) / 4;
		if (nPeriodo < 0 || nPeriodo > 2)
			continue;
		// Rows are sorted by code and then by month, so one printed row gathers a code's months
		// within one period.
		if (!pUltima || nPeriodo != nUltimoPeriodo || pUltima->Codice.GetString() != r.codice)
		{
			pUltima = &m_Quadrim[nPeriodo].emplace_back();
			nUltimoPeriodo = nPeriodo;
			pUltima->Codice = r.codice;
			pUltima->Descrizione = r.descrizione;
			pUltima->TipoRiga = r.tipoRiga;
			// The reported total sums the code's printable rows over the whole range, not this
			// period alone, so every period row of the code shows the same figure.
			double b = 0;
			for (size_t i : e.m_Codici[r.codice].righe)
				if (!e.m_Righe[i].esclusa)
					b += e.m_Righe[i].riportato;
			// The code's progressive over this range, else its own months' value.
			pUltima->Importi[8] = GetScheduler()->IsAborted() ? valoreDi(r.codice) : calcolo.Valore(r.codice);
			pUltima->Importi[9] = b;
		}
		// Months 1, 5, 9 fill the first pair, 2, 6, 10 the second, and so on.
		const int nSlot = (r.mese - 1) % 4;
		// Month 6 falls in slot 1 of period 1, so its value goes to Importi[2] and its reported
		// total to Importi[3].
		pUltima->Importi[nSlot * 2] = r.valore;
		pUltima->Importi[nSlot * 2 + 1] = r.riportato;
	}
	// Warnings from the progressive calculation are shown once all rows are placed.
	for (const CString& nota : calcolo.Note())
		Message(nota, CMessages::MSG_WARNING);
	return bLetto;
}

DataMon Kvz_CStampaReportRiclassificDoc::Kvz_GetValoreDelMese(DataInt aEsercizio, DataStr aModello, DataInt aMese,
															 DataStr aCodice, DataStr aColonna, DataEnum aTipoDato)
{
	// Stays empty when the column is not valid or no row matches.
	DataMon valore;
	const CString colonna = kvzdocuments::ColonnaDaStampare(aColonna.GetString()).valore;
	if (colonna.IsEmpty())
		return valore;
	Kvz_TRiclassificato rec;
	try
	{
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open(FALSE);
		table.SelectAll();
		table.AddParam("pEs", rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		table.AddParam("pMod", rec.f_ModelloRiclassific);
		table.AddFilterColumn(rec.f_ModelloRiclassific);
		table.AddParam("pMese", rec.f_Mese);
		table.AddFilterColumn(rec.f_Mese);
		table.AddParam("pCod", rec.f_CodRiclassificato);
		table.AddFilterColumn(rec.f_CodRiclassificato);
		table.AddParam("p11", rec.f_TipoDatoPianoBase);
		table.AddFilterColumn(rec.f_TipoDatoPianoBase);
		table.SetParamValue("pEs", aEsercizio);
		table.SetParamValue("pMod", aModello);
		table.SetParamValue("pMese", aMese);
		table.SetParamValue("pCod", aCodice);
		table.SetParamValue("p11", aTipoDato);
		table.Query();
		// Only the first matching row is read.
		if (!table.IsEOF())
			valore = FieldValue(rec, colonna);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CStampaReportRiclassificDoc::Kvz_GetValoreDelMese");
	}
	return valore;
}

// Gives the report the row at nRiga of the months 1 to 4 list, with its ten amounts and kind; the
// result tells whether the row exists.
DataBool Kvz_CStampaReportRiclassificDoc::Kvz_GetRigaQuadrim1(DataInt nRiga, DataStr& aCodice, DataStr& aDescrizione, DataMon& aImporto1, DataMon& aImporto2, DataMon& aImporto3, DataMon& aImporto4, DataMon& aImporto5, DataMon& aImporto6, DataMon& aImporto7, DataMon& aImporto8, DataMon& aImporto9, DataMon& aImporto10, DataEnum& aTipoRiga)
{
	return kvzdocuments::CopyRigaQuadrimestre(m_Quadrim[0], nRiga, aCodice, aDescrizione, KVZ_TEN_AMOUNTS(aImporto),
											  10, &aTipoRiga);
}

// Same read for the months 5 to 8 list.
DataBool Kvz_CStampaReportRiclassificDoc::Kvz_GetRigaQuadrim2(DataInt nRiga, DataStr& aCodice, DataStr& aDescrizione, DataMon& aImporto1, DataMon& aImporto2, DataMon& aImporto3, DataMon& aImporto4, DataMon& aImporto5, DataMon& aImporto6, DataMon& aImporto7, DataMon& aImporto8, DataMon& aImporto9, DataMon& aImporto10, DataEnum& aTipoRiga)
{
	return kvzdocuments::CopyRigaQuadrimestre(m_Quadrim[1], nRiga, aCodice, aDescrizione, KVZ_TEN_AMOUNTS(aImporto),
											  10, &aTipoRiga);
}

// Same read for the months 9 to 12 list.
DataBool Kvz_CStampaReportRiclassificDoc::Kvz_GetRigaQuadrim3(DataInt nRiga, DataStr& aCodice, DataStr& aDescrizione, DataMon& aImporto1, DataMon& aImporto2, DataMon& aImporto3, DataMon& aImporto4, DataMon& aImporto5, DataMon& aImporto6, DataMon& aImporto7, DataMon& aImporto8, DataMon& aImporto9, DataMon& aImporto10, DataEnum& aTipoRiga)
{
	return kvzdocuments::CopyRigaQuadrimestre(m_Quadrim[2], nRiga, aCodice, aDescrizione, KVZ_TEN_AMOUNTS(aImporto),
											  10, &aTipoRiga);
}

// Binds the form controls to the document fields and keeps the code control so its lookup can be
// switched later.
void Kvz_CStampaReportRiclassificView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CStampaReportRiclassificDoc*>(GetDocument());
	AddStaticText(IDC_STP_RCL_PBASE_TITOLO, _T("STAMPA REPORT RICLASSIFICAZIONE DEL PIANO BASE"));
	AddStaticText(IDC_STP_RCL_PBASE_PARAMETRI, _T("Parametri"));
	AddLink(IDC_STP_RCL_PBASE_ESERCIZIO, _T("Esercizio:"), RUNTIME_CLASS(CIntEdit), &pDoc->m_Esercizio);
	pDoc->m_Esercizio.SetFieldRule(FieldRule::AnYear());
	AddLink(IDC_STP_RCL_PBASE_DALMESE, _T("Dal mese:"), RUNTIME_CLASS(CIntEdit), &pDoc->m_DalMese);
	AddLink(IDC_STP_RCL_PBASE_MESE, _T("Al mese:"), RUNTIME_CLASS(CIntEdit), &pDoc->m_AlMese);
	// The two radios share value 1, and their change handler swaps the code's lookup.
	AddRadio(IDC_STP_RCL_PBASE_IS_MODELLO, _T("Modello"), &pDoc->m_IsModello, 1);
	AddRadio(IDC_STP_RCL_PBASE_IS_RAGGRUPP, _T("Raggruppamento"), &pDoc->m_IsRaggrupp, 1);
	// Starts on the model lookup, matching the m_IsModello default.
	pDoc->m_pModelloCtrl = AddLink(IDC_STP_RCL_PBASE_MODELLO, _T("Codice:"), RUNTIME_CLASS(CStrEdit), &pDoc->m_Modello,
								   pDoc->GetHotLink(_T("HKLModello")));
	AddLink(IDC_STP_RCL_PBASE_DESCRI_MODELLO, _T("STP_RCL_PBASE_DESCRI_MODELLO"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_DescriModello);
	SetLabels({{_T("STP_RCL_PBASE_DESCRI_MODELLO"), _T("Descrizione modello")}});
	AddLink(IDC_STP_RCL_PBASE_TIPO_DATO, _T("Elaborazione relativa al dato:"), RUNTIME_CLASS(CEnumCombo),
			&pDoc->m_TipoDato);
	// Accepts the column codes that ColonnaDaStampare recognises; OnColonnaChanged rejects the
	// others.
	AddLink(IDC_STP_RCL_PBASE_COLONNA, _T("Colonna/Budget da stampare (0..10,A/B/C)"), RUNTIME_CLASS(CStrEdit),
			&pDoc->m_Colonna);
	AddButton(IDC_STP_RCL_PBASE_SCELTA_REPORT, _T("&Seleziona report"));
}
