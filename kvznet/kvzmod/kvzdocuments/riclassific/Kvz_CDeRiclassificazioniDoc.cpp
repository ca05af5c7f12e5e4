#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniDoc.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniComune.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_SintassiFormula.h"
#include "kvznet/kvzmod/kvzdbl/KvzDblEnums.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_SimboliSenzaProprietario.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabili.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriCodici.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriDettaglio.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TDescrizioniBrevi.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificatoTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdocuments/formule/FormulaCtrl.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Progressivi.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CopiaSimboli.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_ListeDiTuttiICentri.h"
#include "kvznet/kvzmod/kvzdocuments/Kvz_Interruzione.h"
#include "platform/erp/erpledgerdbl/TCostCenters.h"
#include "platform/erp/erpledgerdbl/TJobs.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlMultiInsert.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvrendoviewer/CRendoDoc.h"

using namespace kvz_modello;

namespace {
// The formula columns of a row, by their index, as the grid names them.
const char* const kColonneFormula[KVZ_NUM_FORMULE_RIGA] = {
	"Formula",  "Formula1", "Formula2", "Formula3", "Formula4", "Formula5", "Formula6",
	"Formula7", "Formula8", "Formula9", "Formula10", "Budget A", "Budget B", "Budget C"};
const char* const kReport = "KvzNet.KvzMod.ContiDelRiclassificato";
const char* const kViewContatori = "KvzNet.KvzMod.KvzDocuments.BDViewContatori";



DataStr NomeSimbolo(const DataStr& aCodice)
{
	return DataStr(_T("R") + aCodice.GetString());
}

// Rows of these kinds have no formula of their own to warn about.
bool FormulaFacoltativa(WORD nTipoRiga)
{
	return nTipoRiga >= 4 && nTipoRiga <= 8;
}




// A text in upper case (ASCII), as codes compare.
std::string Maiuscolo(const CString& testo)
{
	std::string s = testo.str();
	for (char& c : s)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	return s;
}

// The cycles among rows that read each other (each row's code to the codes its formula reads),
// one per set of rows reading each other, as the chain "A > B > A" from its first row in `ordine`.
std::vector<std::string> CicliTraRighe(const std::vector<std::string>& ordine,
									   const std::map<std::string, std::set<std::string>>& letture)
{
	auto successori = [&](const std::string& c) -> const std::set<std::string>& {
		static const std::set<std::string> nessuno;
		auto it = letture.find(c);
		return it == letture.end() ? nessuno : it->second;
	};
	std::vector<std::string> cicli;
	std::set<std::string> giaNelCiclo;
	for (const std::string& inizio : ordine)
	{
		if (giaNelCiclo.count(inizio))
			continue;
		// The shortest way back to the row from what it reads, breadth first.
		std::map<std::string, std::string> da;
		std::vector<std::string> coda(successori(inizio).begin(), successori(inizio).end());
		for (const std::string& c : coda)
			da.emplace(c, inizio);
		bool bTrovato = da.count(inizio) > 0;
		for (size_t i = 0; i < coda.size() && !bTrovato; ++i)
			for (const std::string& s : successori(coda[i]))
				if (da.emplace(s, coda[i]).second)
				{
					if (s == inizio)
					{
						bTrovato = true;
						break;
					}
					coda.push_back(s);
				}
		if (!bTrovato)
			continue;
		std::vector<std::string> catena{inizio};
		for (std::string c = da[inizio]; c != inizio; c = da[c])
			catena.push_back(c);
		catena.push_back(inizio);
		std::reverse(catena.begin() + 1, catena.end() - 1);
		std::string testo;
		for (const std::string& c : catena)
		{
			testo += (testo.empty() ? "" : " > ") + c;
			giaNelCiclo.insert(c);
		}
		cicli.push_back(testo);
	}
	return cicli;
}

}  // namespace

// The updaters that keep a code's list entry, symbol and definition: one set works in
// autocommit while the user types, another inside the save's transaction.
struct Kvz_RegistroCodici
{
	explicit Kvz_RegistroCodici(CBaseDocument* pDoc, BOOL bAutocommit)
		: codici(pDoc), simboli(pDoc), definizioni(pDoc)
	{
		codici.SetAutocommit(bAutocommit);
		simboli.SetAutocommit(bAutocommit);
		definizioni.SetAutocommit(bAutocommit);
	}
	Kvz_TUCodiciRiclassificato codici;
	Kvz_TUAnagSimboli simboli;
	Kvz_TUSimboliCodiciRiclass definizioni;
};

// ---- message map -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CDeRiclassificazioniDoc, Kvz_CUtilizzaFormuleDoc)
	ON_EN_VALUE_CHANGED(IDC_RCL_MODELLO, OnModelloChanged)
	ON_EN_VALUE_CHANGED(IDC_RCL_TIPOMODELLO, OnTipoModelloChanged)
	ON_EN_VALUE_CHANGED(IDC_RCL_COPIA_ESERC, OnEsercizioCopiaChanged)
	ON_BN_CLICKED(IDC_RCL_COPIA, OnCopiaModello)
	ON_BEN_ROW_CHANGED(IDC_RCL_RIGHE, OnRigaChanged)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_CODICE, OnCodiceRigaChanged)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_DESCRIZIONE, OnDescrizioneRigaChanged)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA, OnFormulaChanged)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 0, OnFormula1Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 1, OnFormula2Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 2, OnFormula3Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 3, OnFormula4Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 4, OnFormula5Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 5, OnFormula6Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 6, OnFormula7Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 7, OnFormula8Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 8, OnFormula9Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_FORMULA1 + 9, OnFormula10Changed)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_SEGNO, OnSegnoChanged)
	ON_EN_VALUE_CHANGED(IDC_RCL_RIGHE_TIPORIGA, OnTipoRigaChanged)
	ON_EN_VALUE_CHANGED(IDC_RCL_RAGGR_CODICE, OnRaggruppamentoChanged)
	ON_BN_CLICKED(IDC_RCL_RIGHE_REPORT, OnReportRiclassificazione)
	ON_COMMAND(IDC_RCL_RIGHE_REPORT, OnReportRiclassificazione)
	ON_BN_CLICKED(IDC_RCL_RIGHE_ESPLOSIONE, OnEsplodiFormula)
	ON_COMMAND(IDC_RCL_RIGHE_ESPLOSIONE, OnEsplodiFormula)
	ON_COMMAND(ID_RCL_VISUALIZZA_CONTATORI, OnVisualizzaContatori)
END_MESSAGE_MAP()

Kvz_CDeRiclassificazioniDoc::Kvz_CDeRiclassificazioniDoc()
{
	RCL_COPIA_DA.SetUpperCase();
	m_ModelloDaAzzerare.SetUpperCase();
	m_ModelloCopiaDa.SetUpperCase();
}

Kvz_CDeRiclassificazioniDoc::~Kvz_CDeRiclassificazioniDoc()
{
	m_pViewContatori = nullptr;
	// Destroyed without a close: an unsaved edit leaves nothing behind. A destructor must not throw.
	try
	{
		LasciaSenzaSalvare();
	}
	catch (...)
	{
	}
}

// ---- data --------------------------------------------------------------------------------------

BOOL Kvz_CDeRiclassificazioniDoc::OnAttachData()
{
	SetFormTitle(AfxLoadSourceString(_T("Modelli di riclassificazione"), kSource));
	m_pHKLCodRaggrupp = new Kvz_HKLCodRaggrupp;
	m_pDBTTesta = new Kvz_DBTRiclassificTesta(this);
	m_pDBTRighe = new Kvz_DBTRiclassificRighe(this);
	m_pDBTRaggrupp = new Kvz_DBTRaggrupp(this, m_pHKLCodRaggrupp);
	m_pDBTOperatoriStampe = new Kvz_DBTOperatoriStampe(this);
	m_pDBTDescrizioni = new Kvz_DBTDescrizioni(this);
	m_pDBTTesta->Attach(m_pDBTRighe);
	m_pDBTTesta->Attach(m_pDBTRaggrupp);
	m_pDBTTesta->Attach(m_pDBTOperatoriStampe);
	m_pDBTTesta->Attach(m_pDBTDescrizioni);

	m_pHKLCopiaDa = new KVZ_HKLRiclassificazioneTesta;
	m_pHKLJobs = new HKLJobs;
	m_pHKLJobs->EnableAddOnFly(FALSE);
	m_pHKLCostCenters = new HKLCostCenters;
	m_pHKLCostCenters->EnableAddOnFly(FALSE);
	Attach(m_pHKLCopiaDa);
	Attach(m_pHKLCodRaggrupp);
	Attach(m_pHKLJobs);
	Attach(m_pHKLCostCenters);
	return Attach(m_pDBTTesta);
}

BOOL Kvz_CDeRiclassificazioniDoc::OnPrepareAuxData()
{
	Kvz_CUtilizzaFormuleDoc::OnPrepareAuxData();
	// Leaving a new model that a copy filled: the record shown again is prepared first.
	ChiudiCopia();
	Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	m_MeseEsplosione = AfxGetApplicationDate().Month();
	m_nRigaEsplosione = 0;
	RCL_COPIA_DA.Clear();
	m_ModelloDaAzzerare.Clear();
	m_EsercizioDaAzzerare.Clear();
	RCL_ANCHE_FORMULE = FALSE;
	const FormMode mode = GetFormMode();
	RCL_COPIA = mode == NEW;
	if (mode == NEW)
	{
		pTesta->f_TuttiOperatori = TRUE;
		pTesta->f_Esercizio = AfxGetApplicationDate().Year();
		pTesta->f_DataCreazione = AfxGetApplicationDate();
		RCL_ANCHE_FORMULE = TRUE;
		RCL_COPIA_ESERC = pTesta->f_Esercizio;
		m_pHKLCopiaDa->SetSelEsercizio(pTesta->f_Esercizio);
		SetContestoModello();
	}
	if (mode == EDIT)
		pTesta->f_DataUltModifica = AfxGetApplicationDate();
	if (mode == NEW || mode == EDIT)
	{
		// The copy fields name another model: fixed once this one exists.
		RCL_ANCHE_FORMULE.SetReadOnly(mode == EDIT);
		RCL_COPIA_DA.SetReadOnly(mode == EDIT);
		RCL_COPIA_ESERC.SetReadOnly(mode == EDIT);
		SvuotaContatoriGenerali();
		InizializzaContatoriDaTabella();
		// The table's details serve the other users' counts; the model's own are its rows', as
		// the save counts them, so that the grids show the stored counts. Their warnings are the
		// save's to give.
		if (mode == EDIT && m_pDBTRighe->GetSize() > 0)
		{
			const std::vector<CMessages::Message> prima = GetMessages()->GetMessages();
			CaricaCodiciFormulaRighe();
			GetMessages()->Clear();
			for (const CMessages::Message& m : prima)
				GetMessages()->Add(m.text, m.type);
		}
		if (m_pDBTDescrizioni->CreaDescrizioni())
			UpdateDataView();
		ApplicaTipoModello();
		AggiornaLookupModello();
	}
	m_nTipoModello = pTesta->f_TipoModello.GetItemValue();
	if (m_pDBTRighe->GetSize() > 0)
		SetContestoRiga(m_pDBTRighe->GetRiga(0));
	return TRUE;
}

void Kvz_CDeRiclassificazioniDoc::SetContestoModello()
{
	SetContext(DataStr(AfxLoadSourceString(_T("Modello di riclassificazione"), kSource)), GetTesta()->f_Esercizio,
			   GetTesta()->f_ModelloRiclassific, TipoRiclassificato(), DataStr(), DataStr(),
			   DataEnum(E_KVZ_TIPORIGA, 0));
}

void Kvz_CDeRiclassificazioniDoc::SetContestoRiga(const Kvz_TRiclassificazioneRighe* pRiga)
{
	if (!pRiga)
		return;
	SetContext(DataStr(AfxLoadSourceString(_T("Modello di riclassificazione"), kSource)), GetTesta()->f_Esercizio,
			   GetTesta()->f_ModelloRiclassific, TipoRiclassificato(), pRiga->f_CodRiclassificato, pRiga->f_Descrizione,
			   pRiga->f_TipoRiga);
}

void Kvz_CDeRiclassificazioniDoc::SetColonnaFormula(int nIndex, ColumnInfo* pColumn)
{
	if (nIndex >= 0 && nIndex < KVZ_NUM_FORMULE_RIGA)
		m_pColonneFormula[nIndex] = pColumn;
}

ColumnInfo* Kvz_CDeRiclassificazioniDoc::GetColonnaFormula(int nIndex) const
{
	return nIndex >= 0 && nIndex < KVZ_NUM_FORMULE_RIGA ? m_pColonneFormula[nIndex] : nullptr;
}

void Kvz_CDeRiclassificazioniDoc::IntitolaColonneFormula()
{
	// Description rows in buffer order: budget A, B, C, then the main formula and 1 to 10.
	static const int kIndice[KVZ_NUM_FORMULE_RIGA] = {11, 12, 13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
	for (int i = 0; i < KVZ_NUM_FORMULE_RIGA; ++i)
	{
		ColumnInfo* pCol = GetColonnaFormula(kIndice[i]);
		if (!pCol)
			continue;
		const Kvz_TDescrFormula* pDescr = i < m_pDBTDescrizioni->GetSize() ? m_pDBTDescrizioni->GetDescrizione(i) : nullptr;
		pCol->SetTitle(pDescr && !pDescr->f_Descrizione.IsEmpty() ? pDescr->f_Descrizione.GetString()
																   : Kvz_DBTDescrizioni::TitoloPredefinito(i));
	}
}

// ---- model type --------------------------------------------------------------------------------

void Kvz_CDeRiclassificazioniDoc::ApplicaTipoModello()
{
	Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	const WORD tipo = pTesta->f_TipoModello.GetItemValue();
	pTesta->f_DataInizio.SetReadOnly(tipo != KVZ_MODELLO_COMMESSA);
	pTesta->f_DataFine.SetReadOnly(tipo != KVZ_MODELLO_COMMESSA);
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i);
		pRiga->f_TipoCalcolo.SetReadOnly(tipo != KVZ_MODELLO_COMMESSA);
		if (tipo == KVZ_MODELLO_ORDINARIO || tipo == KVZ_MODELLO_CENTRO)
		{
			const DataEnum calcolo(E_KVZ_TIPOCALCOLO, tipo == KVZ_MODELLO_CENTRO ? 3 : 0);
			if (pRiga->f_TipoCalcolo.GetValue() != calcolo.GetValue())
			{
				pRiga->f_TipoCalcolo = calcolo;
				pRiga->SetStorable();
			}
		}
	}
}

void Kvz_CDeRiclassificazioniDoc::AggiornaLookupModello()
{
	if (!m_pCtrlModello)
		return;
	const WORD tipo = GetTesta()->f_TipoModello.GetItemValue();
	m_pCtrlModello->ReattachHotKeyLink(tipo == KVZ_MODELLO_CENTRO	 ? static_cast<HotKeyLinkObj*>(m_pHKLCostCenters)
									   : tipo == KVZ_MODELLO_COMMESSA ? static_cast<HotKeyLinkObj*>(m_pHKLJobs)
																	  : nullptr);
	if (GetFormMode() == NEW)
		GetTesta()->f_ModelloRiclassific.SetReadOnly(FALSE);
}

BOOL Kvz_CDeRiclassificazioniDoc::LeggiCommessa()
{
	Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	TRJobs jobs(this);
	if (pTesta->f_ModelloRiclassific.IsEmpty())
		return TRUE;
	if (jobs.FindRecord(pTesta->f_ModelloRiclassific) != TableReader::FOUND)
		return FALSE;
	pTesta->f_DataInizio = jobs.GetRecord()->f_StartingDate;
	pTesta->f_DataFine = jobs.GetRecord()->f_EndingDate;
	pTesta->f_Descrizione = jobs.GetRecord()->f_Description;
	return TRUE;
}

void Kvz_CDeRiclassificazioniDoc::LeggiCentroDiCosto()
{
	Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	TRCostCenters centri(this);
	if (!pTesta->f_ModelloRiclassific.IsEmpty() &&
		centri.FindRecord(pTesta->f_ModelloRiclassific) == TableReader::FOUND)
		pTesta->f_Descrizione = centri.GetRecord()->f_Description;
}

void Kvz_CDeRiclassificazioniDoc::OnTipoModelloChanged()
{
	Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	const WORD tipo = pTesta->f_TipoModello.GetItemValue();
	if (tipo == KVZ_MODELLO_DRIVERS)
	{
		// Such models belong to the cost-driver documents: the type goes back to what it was,
		// so that a save never stores it.
		AfxMessageBox(MessaggioTipoDrivers(), MB_OK | MB_ICONWARNING);
		pTesta->f_TipoModello = DataEnum(E_KVZ_TIPOMODELLO, m_nTipoModello);
		SetCtrlFocus(IDC_RCL_TIPOMODELLO);
		UpdateDataView();
		return;
	}
	m_nTipoModello = tipo;
	ApplicaTipoModello();
	AggiornaLookupModello();
	if (tipo == KVZ_MODELLO_COMMESSA)
	{
		if (!LeggiCommessa())
		{
			AfxMessageBox(AfxLoadSourceString(_T("Il codice modello indicato non corrisponde ad una commessa."), kSource),
						  MB_OK | MB_ICONWARNING);
			SetCtrlFocus(IDC_RCL_MODELLO);
		}
	}
	else
	{
		pTesta->f_DataInizio.Clear();
		pTesta->f_DataFine.Clear();
		pTesta->f_Descrizione.Clear();
		if (tipo == KVZ_MODELLO_CENTRO)
			LeggiCentroDiCosto();
	}
	UpdateDataView();
}

BOOL Kvz_CDeRiclassificazioniDoc::EsisteModello() const
{
	Kvz_TRRiclassificazioneTesta teste(const_cast<Kvz_CDeRiclassificazioniDoc*>(this));
	return teste.FindRecord(GetTesta()->f_Esercizio, GetTesta()->f_ModelloRiclassific) == TableReader::FOUND;
}

BOOL Kvz_CDeRiclassificazioniDoc::RigheCambiateDopoApertura()
{
	std::map<std::string, const Kvz_TRiclassificazioneRighe*> lette;
	for (int i = 0; i < m_pDBTRighe->GetOldSize(); ++i)
	{
		const Kvz_TRiclassificazioneRighe* p = m_pDBTRighe->GetRigaLetta(i);
		lette[Kvz_New_MngFormula::ChiaveTesto(p->f_CodRiclassificato.GetString()).str()] = p;
	}
	Kvz_TRiclassificazioneRighe rec;
	SqlTable t(&rec, GetUpdatableSqlSession(), this);
	t.Open(FALSE, FALSE, TRUE);
	t.SelectAll();
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_ModelloRiclassific);
	t.AddFilterColumn(rec.f_ModelloRiclassific);
	t.SetParamValue("p1", GetTesta()->f_Esercizio);
	t.SetParamValue("p2", GetTesta()->f_ModelloRiclassific);
	size_t nTrovate = 0;
	BOOL bCambiate = FALSE;
	for (t.Query(); !t.IsEOF() && !bCambiate; t.MoveNext())
	{
		const auto it = lette.find(Kvz_New_MngFormula::ChiaveTesto(rec.f_CodRiclassificato.GetString()).str());
		bCambiate = it == lette.end();
		// The stored columns only: the grid's rows carry fields of their own after them.
		for (int c = 0; !bCambiate && c < rec.GetColumnCount(); ++c)
			bCambiate = !rec.GetDataObjAt(c)->IsEqual(*it->second->GetDataObjAt(c));
		++nTrovate;
	}
	t.Close();
	return bCambiate || nTrovate != lette.size();
}

CString Kvz_CDeRiclassificazioniDoc::CambiatoDopoApertura()
{
	const CString strModello = GetTesta()->f_ModelloRiclassific.GetString();
	// The header alone: the rows are matched by their code above, their grid's fields left out.
	BOOL bGone = FALSE;
	CString strCosa = m_pDBTTesta->TestaCambiata(bGone);
	if (bGone)
		return CString::Formatted(AfxLoadSourceString(_T("Il modello %s e' stato cancellato da un altro utente dopo "
														 "l'apertura: non e' salvato."),
													  kSource),
								  strModello.GetString());
	if (RigheCambiateDopoApertura())
		strCosa += CString(strCosa.IsEmpty() ? "" : "; ") + "righe";
	if (strCosa.IsEmpty())
		return CString();
	return CString::Formatted(AfxLoadSourceString(_T("Il modello %s e' stato modificato da un altro utente dopo "
													 "l'apertura (%s): riaprire il modello."),
												  kSource),
							  strModello.GetString(), strCosa.GetString());
}

void Kvz_CDeRiclassificazioniDoc::SegnalaModelloEsistente()
{
	AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Il modello %s esercizio %s esiste gia'."), kSource),
									 GetTesta()->f_ModelloRiclassific.GetString().GetString(),
									 GetTesta()->f_Esercizio.FormatData().GetString()),
				  MB_OK | MB_ICONWARNING);
	SetCtrlFocus(IDC_RCL_MODELLO);
}

void Kvz_CDeRiclassificazioniDoc::OnModelloChanged()
{
	Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	if (GetFormMode() == NEW && EsisteModello())
	{
		SegnalaModelloEsistente();
		return;
	}
	const WORD tipo = pTesta->f_TipoModello.GetItemValue();
	if (tipo == KVZ_MODELLO_COMMESSA)
		LeggiCommessa();
	else if (tipo == KVZ_MODELLO_CENTRO)
		LeggiCentroDiCosto();
	SetContestoModello();
	if (m_pDBTRighe->GetSize() == 0)
		InizializzaContatoriDaTabella(FALSE);
	else
		CaricaCodiciFormulaRighe();
	UpdateDataView();
}

void Kvz_CDeRiclassificazioniDoc::OnEsercizioCopiaChanged()
{
	if (EsisteModello())
	{
		SegnalaModelloEsistente();
		return;
	}
	m_pHKLCopiaDa->SetSelEsercizio(RCL_COPIA_ESERC);
	UpdateDataView();
}


// ---- rows --------------------------------------------------------------------------------------

void Kvz_CDeRiclassificazioniDoc::OnRigaChanged()
{
	SetContestoRiga(m_pDBTRighe->GetRigaCorrente());
	AggiornaSimboliRighe();
}

void Kvz_CDeRiclassificazioniDoc::OnCodiceRigaChanged()
{
	Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRigaCorrente();
	if (!pRiga)
		return;
	SetContestoRiga(pRiga);
	AggiornaSimboliRighe();
	UpdateDataView();
}

void Kvz_CDeRiclassificazioniDoc::OnDescrizioneRigaChanged()
{
	Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRigaCorrente();
	if (pRiga && !pRiga->f_CodRiclassificato.IsEmpty())
		SetContestoRiga(pRiga);
}

void Kvz_CDeRiclassificazioniDoc::OnFormulaChanged()
{
	Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRigaCorrente();
	if (!pRiga)
		return;
	SetContestoRiga(pRiga);
	SetPStrFormula(&pRiga->f_Formula);
	SetPosizFormula(0);
	Kvz_CUtilizzaFormuleDoc::OnFormulaChanged();
	CString precedente;
	if (const DataObj* pOld = AfxGetOldCtrlData())
		precedente = pOld->FormatData();
	else if (const auto* pSalvata = static_cast<Kvz_TRiclassificazioneRighe*>(m_pDBTRighe->GetSavedRow(pRiga)))
		precedente = pSalvata->f_Formula.GetString();
	SeguiFormulaPrincipale(precedente);
}

void Kvz_CDeRiclassificazioniDoc::SeguiFormulaPrincipale(const CString& strPrecedente)
{
	// A budget formula follows the main one while it equals what the main formula was: typed
	// over, it keeps its own text.
	Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRigaCorrente();
	if (!pRiga)
		return;
	for (DataStr* pBudget : {&pRiga->f_FormulaBudgetA, &pRiga->f_FormulaBudgetB, &pRiga->f_FormulaBudgetC})
		if (pBudget->GetString() == strPrecedente)
			*pBudget = pRiga->f_Formula;
	UpdateDataView();
}

void Kvz_CDeRiclassificazioniDoc::OnFormulaNChanged(int nIndex)
{
	Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRigaCorrente();
	if (!pRiga)
		return;
	SetContestoRiga(pRiga);
	SetPStrFormula(&Kvz_DBTRiclassificRighe::Formula(pRiga, nIndex));
	SetPosizFormula(nIndex);
	Kvz_CUtilizzaFormuleDoc::OnFormulaChanged();
}

void Kvz_CDeRiclassificazioniDoc::OnSegnoChanged()
{
	Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRigaCorrente();
	if (pRiga)
	{
		const CString segno = pRiga->f_SegnoDaApplicare.GetString();
		if (segno != "*" && segno != "/" && segno != "-" && segno != "+")
		{
			AfxMessageBox(AfxLoadSourceString(_T("Segno non valido."), kSource), MB_OK | MB_ICONWARNING);
			SetCtrlFocus(IDC_RCL_RIGHE_SEGNO);
		}
	}
	UpdateDataView();
}

void Kvz_CDeRiclassificazioniDoc::OnTipoRigaChanged()
{
	Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRigaCorrente();
	const WORD tipo = pRiga ? pRiga->f_TipoRiga.GetItemValue() : 0;
	if (tipo == 6 || tipo == 7)
		AfxMessageBox(AfxLoadSourceString(_T("Lasciare vuote le formule saranno calcolate dalla gestione dei drivers"), kSource),
					  MB_OK | MB_ICONINFORMATION);
	else if (tipo == 8)
		AfxMessageBox(AfxLoadSourceString(_T("Lasciare vuote le formule saranno gestite da procedure esterne"), kSource),
					  MB_OK | MB_ICONINFORMATION);
	if (pRiga)
		SetContestoRiga(pRiga);
	UpdateDataView();
}

void Kvz_CDeRiclassificazioniDoc::OnRaggruppamentoChanged()
{
	if (auto* pRec = static_cast<Kvz_TEnhRiclassificazioneRaggrupp*>(m_pDBTRaggrupp->GetCurrentRow()))
		m_pDBTRaggrupp->CercaDescrizione(pRec);
	UpdateDataView();
}

BOOL Kvz_CDeRiclassificazioniDoc::SimboloUtilizzato(CString strNome)
{
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		for (int f = 0; f < KVZ_NUM_FORMULE_RIGA; ++f)
			if (TrovatoNellaFormula(strNome, Kvz_DBTRiclassificRighe::Formula(m_pDBTRighe->GetRiga(i), f)))
				return TRUE;
	return Kvz_CUtilizzaFormuleDoc::SimboloUtilizzato(strNome);
}

// ---- codes and symbols -------------------------------------------------------------------------

void Kvz_CDeRiclassificazioniDoc::AggiornaSimboliRighe()
{
	// Nothing is written before the save: a model never saved leaves no code or symbol behind.
	// A copy's symbols, all of them, come with the save too.
	std::set<CString> nomi;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		if (const Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i); !pRiga->f_CodRiclassificato.IsEmpty())
			nomi.insert(NomeSimbolo(pRiga->f_CodRiclassificato).GetString());
	for (const Kvz_SimboloNonSalvato& s : m_SimboliCopia)
		nomi.insert(s.nome.GetString());
	Kvz_New_MngFormula::SetNomiInSospeso(this, GetTesta()->f_Esercizio, GetTesta()->f_ModelloRiclassific, std::move(nomi));
}

void Kvz_CDeRiclassificazioniDoc::RegistraCodiceRiga(Kvz_TRiclassificazioneRighe* pRiga, Kvz_RegistroCodici& registro)
{
	const DataInt& esercizio = GetTesta()->f_Esercizio;
	const DataStr& modello = GetTesta()->f_ModelloRiclassific;
	const DataStr& codice = pRiga->f_CodRiclassificato;
	// Written only where something changed: a save passes every row through here.
	const auto result = registro.codici.FindRecord(esercizio, codice, modello, FALSE);
	Kvz_TCodiciRiclassificato* pCodice = registro.codici.GetRecord();
	if (result == TableReader::NOT_FOUND)
	{
		pCodice->f_Esercizio = esercizio;
		pCodice->f_ModelloRiclassific = modello;
		pCodice->f_CodRiclassificato = codice;
	}
	if (result == TableReader::NOT_FOUND || pCodice->f_Descrizione.GetString() != pRiga->f_Descrizione.GetString())
	{
		pCodice->f_Descrizione = pRiga->f_Descrizione;
		registro.codici.UpdateRecord();
	}

	const DataStr nome = NomeSimbolo(codice);
	if (registro.simboli.FindRecord(esercizio, nome, modello, FALSE) == TableReader::FOUND)
	{
		if (registro.simboli.GetRecord()->f_TipoSimbolo.GetItemValue() != kTipoCodiceRiclassificato)
			return;  // the name belongs to a symbol of another kind
	}
	else
	{
		Kvz_TAnagSimboli* pSimbolo = registro.simboli.GetRecord();
		pSimbolo->f_Esercizio = esercizio;
		pSimbolo->f_ModelloRiclassific = modello;
		pSimbolo->f_NomeSimbolo = nome;
		pSimbolo->f_TipoSimbolo = TipoRiclassificato();
		pSimbolo->f_DataCreazione = AfxGetApplicationDate();
		pSimbolo->f_DataUltModifica = AfxGetApplicationDate();
		registro.simboli.UpdateRecord();
	}

	const BOOL bNuova = registro.definizioni.FindRecord(esercizio, nome, modello, FALSE) != TableReader::FOUND;
	Kvz_TSimboliCodiciRiclass* pDef = registro.definizioni.GetRecord();
	if (bNuova)
	{
		pDef->f_Esercizio = esercizio;
		pDef->f_ModelloRiclassific = modello;
		pDef->f_NomeSimbolo = nome;
		pDef->f_ValoreEsConst = TRUE;
		pDef->f_ValoreEsSymb = FALSE;
		pDef->f_ValoreEs = esercizio;
		pDef->f_ValoreModelloConst = TRUE;
		pDef->f_ValoreModelloSymb = FALSE;
		pDef->f_ValoreModello = modello;
		pDef->f_ValoreCodice = codice;
	}
	if (bNuova || pDef->f_Annotazioni.GetString() != pRiga->f_Descrizione.GetString())
	{
		pDef->f_Annotazioni = pRiga->f_Descrizione;
		registro.definizioni.UpdateRecord();
	}
}

namespace {
// A code or name as the database compares it in a key: ASCII letters without case.
std::string ChiaveCodice(const CString& strCodice)
{
	std::string s = strCodice.str();
	for (char& c : s)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	return s;
}

// The keys (the column given, folded) of the rows of the year and model, read on the session.
template <class Rec>
std::set<std::string> ChiaviDelModello(SqlSession* pSession, CBaseDocument* pDoc, DataStr Rec::*pColonna,
									   const DataInt& aEsercizio, const DataStr& aModello)
{
	Rec rec;
	SqlTable table(&rec, pSession, pDoc);
	table.Open();
	table.Select(rec.*pColonna);
	table.AddParam("p1", rec.f_Esercizio);
	table.AddFilterColumn(rec.f_Esercizio);
	table.AddParam("p2", rec.f_ModelloRiclassific);
	table.AddFilterColumn(rec.f_ModelloRiclassific);
	table.SetParamValue("p1", aEsercizio);
	table.SetParamValue("p2", aModello);
	std::set<std::string> chiavi;
	for (table.Query(); !table.IsEOF(); table.MoveNext())
		chiavi.insert(ChiaveCodice((rec.*pColonna).GetString()));
	table.Close();
	return chiavi;
}

// The first row whose code's symbol name a symbol of another kind holds in the model: the
// refusal that names both, or empty. Formulas would read that symbol instead of the row.
CString CodiceConNomePreso(SqlSession* pSession, CBaseDocument* pDoc, Kvz_DBTRiclassificRighe& righe,
						   const DataInt& aEsercizio, const DataStr& aModello)
{
	Kvz_TAnagSimboli rec;
	SqlTable table(&rec, pSession, pDoc);
	table.Open();
	table.Select(rec.f_NomeSimbolo);
	table.Select(rec.f_TipoSimbolo);
	table.AddParam("p1", rec.f_Esercizio);
	table.AddFilterColumn(rec.f_Esercizio);
	table.AddParam("p2", rec.f_ModelloRiclassific);
	table.AddFilterColumn(rec.f_ModelloRiclassific);
	table.SetParamValue("p1", aEsercizio);
	table.SetParamValue("p2", aModello);
	std::map<std::string, std::pair<CString, WORD>> altri;
	for (table.Query(); !table.IsEOF(); table.MoveNext())
		if (rec.f_TipoSimbolo.GetItemValue() != kTipoCodiceRiclassificato)
			altri[ChiaveCodice(rec.f_NomeSimbolo.GetString())] = {rec.f_NomeSimbolo.GetString(),
																 rec.f_TipoSimbolo.GetItemValue()};
	table.Close();
	if (altri.empty())
		return "";
	for (int i = 0; i < righe.GetSize(); ++i)
	{
		const DataStr& codice = righe.GetRiga(i)->f_CodRiclassificato;
		if (codice.IsEmpty())
			continue;
		auto it = altri.find(ChiaveCodice(NomeSimbolo(codice).GetString()));
		if (it == altri.end())
			continue;
		const WORD tipo = it->second.second;
		const char* szTipo = tipo == 0   ? "piano base"
							 : tipo == 1 ? "codice extracontabile"
							 : tipo == 6 ? "risultato riclassificazione"
										 : "altro tipo";
		return CString::Formatted(
			AfxLoadSourceString(_T("Il codice %s non si può usare: _%s, che nelle formule legge la sua riga, è già il "
								   "simbolo %s (%s) del modello. Cambiare il codice o rinominare il simbolo."),
								kSource),
			codice.GetString().GetString(), it->second.first.GetString(), it->second.first.GetString(), szTipo);
	}
	return "";
}
}  // namespace

void Kvz_CDeRiclassificazioniDoc::RegistraCodiciRighe(Kvz_RegistroCodici& registro)
{
	const int nRighe = m_pDBTRighe->GetSize();
	SqlSession* pSession = GetUpdatableSqlSession();
	// Two rows whose codes the database takes for one: the second finds what the first wrote.
	std::set<std::string> codiciRighe;
	bool bDoppi = false;
	for (int i = 0; i < nRighe && !bDoppi; ++i)
		bDoppi = !codiciRighe.insert(ChiaveCodice(m_pDBTRighe->GetRiga(i)->f_CodRiclassificato.GetString())).second;
	if (nRighe < 2 || !pSession || bDoppi)
	{
		for (int i = 0; i < nRighe; ++i)
			RegistraCodiceRiga(m_pDBTRighe->GetRiga(i), registro);
		return;
	}
	const DataInt& esercizio = GetTesta()->f_Esercizio;
	const DataStr& modello = GetTesta()->f_ModelloRiclassific;
	const std::set<std::string> codici =
		ChiaviDelModello(pSession, this, &Kvz_TCodiciRiclassificato::f_CodRiclassificato, esercizio, modello);
	const std::set<std::string> simboli =
		ChiaviDelModello(pSession, this, &Kvz_TAnagSimboli::f_NomeSimbolo, esercizio, modello);
	const std::set<std::string> definizioni =
		ChiaviDelModello(pSession, this, &Kvz_TSimboliCodiciRiclass::f_NomeSimbolo, esercizio, modello);
	SqlMultiInsert nuoviCodici(pSession, Kvz_TCodiciRiclassificato(FALSE), 100);
	SqlMultiInsert nuoviSimboli(pSession, Kvz_TAnagSimboli(FALSE), 100);
	SqlMultiInsert nuoveDefinizioni(pSession, Kvz_TSimboliCodiciRiclass(FALSE), 100);
	for (int i = 0; i < nRighe; ++i)
	{
		Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i);
		const DataStr& codice = pRiga->f_CodRiclassificato;
		const DataStr nome = NomeSimbolo(codice);
		if (codici.count(ChiaveCodice(codice.GetString())) || simboli.count(ChiaveCodice(nome.GetString())) ||
			definizioni.count(ChiaveCodice(nome.GetString())))
		{
			RegistraCodiceRiga(pRiga, registro);
			continue;
		}
		// What the updaters write for a code new in every table.
		auto& c = static_cast<Kvz_TCodiciRiclassificato&>(nuoviCodici.NewRow());
		c.f_Esercizio = esercizio;
		c.f_ModelloRiclassific = modello;
		c.f_CodRiclassificato = codice;
		c.f_Descrizione = pRiga->f_Descrizione;
		c.RefuseBrokenRules();
		auto& s = static_cast<Kvz_TAnagSimboli&>(nuoviSimboli.NewRow());
		s.f_Esercizio = esercizio;
		s.f_ModelloRiclassific = modello;
		s.f_NomeSimbolo = nome;
		s.f_TipoSimbolo = TipoRiclassificato();
		s.f_DataCreazione = AfxGetApplicationDate();
		s.f_DataUltModifica = AfxGetApplicationDate();
		s.RefuseBrokenRules();
		auto& d = static_cast<Kvz_TSimboliCodiciRiclass&>(nuoveDefinizioni.NewRow());
		d.f_Esercizio = esercizio;
		d.f_ModelloRiclassific = modello;
		d.f_NomeSimbolo = nome;
		d.f_ValoreEsConst = TRUE;
		d.f_ValoreEsSymb = FALSE;
		d.f_ValoreEs = esercizio;
		d.f_ValoreModelloConst = TRUE;
		d.f_ValoreModelloSymb = FALSE;
		d.f_ValoreModello = modello;
		d.f_ValoreCodice = codice;
		d.f_Annotazioni = pRiga->f_Descrizione;
		d.RefuseBrokenRules();
	}
	// The save gives up on any error: on a server they go with its next statement.
	nuoviCodici.Send();
	nuoviSimboli.Send();
	nuoveDefinizioni.Send();
}

void Kvz_CDeRiclassificazioniDoc::CancellaCodice(Kvz_RegistroCodici& registro, const DataInt& aEsercizio,
												 const DataStr& aModello, const DataStr& aCodice)
{
	const DataStr nome = NomeSimbolo(aCodice);
	// A symbol of another kind that happens to bear the name stays.
	if (registro.simboli.FindRecord(aEsercizio, nome, aModello, FALSE) == TableReader::FOUND &&
		registro.simboli.GetRecord()->f_TipoSimbolo.GetItemValue() == kTipoCodiceRiclassificato)
		registro.simboli.DeleteRecord();
	if (registro.definizioni.FindRecord(aEsercizio, nome, aModello, FALSE) == TableReader::FOUND)
		registro.definizioni.DeleteRecord();
	if (registro.codici.FindRecord(aEsercizio, aCodice, aModello, FALSE) == TableReader::FOUND)
		registro.codici.DeleteRecord();
}

void Kvz_CDeRiclassificazioniDoc::CancellaCodiciRimossi()
{
	const auto rimossi = RigheRimosse();
	if (rimossi.empty())
		return;
	CancellaRisultatiRimossi(rimossi);
	Kvz_RegistroCodici registro(this, FALSE);
	for (const auto& [anno, mod, codice] : rimossi)
		CancellaCodice(registro, DataInt(anno), DataStr(mod.c_str()), DataStr(codice.c_str()));
}

void Kvz_CDeRiclassificazioniDoc::AggiornaDescrizioniBrevi()
{
	// The rows' codes that have their short description already, read in a few statements rather
	// than one per code; each other code gets an empty one.
	constexpr int kCodiciPerLettura = 500;
	std::set<CString> presenti;  // as the database compares codes
	SqlSession* pSessione = GetUpdatableSqlSession();
	for (int da = 0; da < m_pDBTRighe->GetSize(); da += kCodiciPerLettura)
	{
		const int a = std::min(m_pDBTRighe->GetSize(), da + kCodiciPerLettura);
		Kvz_TDescrizioniBrevi rec;
		SqlTable t(&rec, pSessione, this);
		t.Open(FALSE);
		t.Select(rec.f_CodRiclassificato);
		CString segnaposto;
		for (int i = da; i < a; ++i)
		{
			const CString nome = CString::Formatted("c%d", i - da);
			t.AddParam(nome, rec.f_CodRiclassificato);
			t.SetParamValue(nome, m_pDBTRighe->GetRiga(i)->f_CodRiclassificato);
			segnaposto += i == da ? "?" : ", ?";
		}
		t.m_strFilter = t.GetColumnName(rec.f_CodRiclassificato) + " IN (" + segnaposto + ")";
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			presenti.insert(Kvz_New_MngFormula::ChiaveTesto(rec.f_CodRiclassificato.GetString()));
		t.Close();
	}
	Kvz_TDescrizioniBrevi nuova;
	SqlTable t(&nuova, pSessione, this);
	t.Open(TRUE);
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		const DataStr& codice = m_pDBTRighe->GetRiga(i)->f_CodRiclassificato;
		if (!presenti.insert(Kvz_New_MngFormula::ChiaveTesto(codice.GetString())).second)
			continue;
		t.AddNew(TRUE);
		nuova.f_CodRiclassificato = codice;
		t.Update();
	}
	t.Close();
}

// ---- save and delete ---------------------------------------------------------------------------

BOOL Kvz_CDeRiclassificazioniDoc::OnOkTransaction()
{
	// Typing the code only warns: a new model whose code is taken in its year is refused here,
	// with its reason, before the database turns it down.
	try
	{
		// On a server one model's save or delete at a time, before anything is written (a model's
		// counters and symbols are shared with the others'): two users creating one model would
		// both find it free, and two writers of the models taking their locks in another order
		// would wait each for the other.
		// Nor while a run computes the models: it would write again the results of rows this save
		// removes.
		if (!Kvz_SenzaElaborazioniInCorso(GetContext()))
			return FALSE;
		if (!Kvz_UnSalvataggioAllaVolta(GetContext(), GetTesta()->GetTableName()))
		{
			AfxMessageBox(Kvz_AziendaOccupata(), MB_OK | MB_ICONWARNING);
			return FALSE;
		}
		if (GetFormMode() == NEW && EsisteModello())
		{
			SegnalaModelloEsistente();
			return FALSE;
		}
		// On SQLite two processes' edits of one model are not kept apart by its lock: the later
		// save, which writes its header and rows over the other's, is refused naming the change.
		if (GetFormMode() == EDIT)
			if (const CString strCambiato = CambiatoDopoApertura(); !strCambiato.IsEmpty())
			{
				AfxMessageBox(strCambiato, MB_OK | MB_ICONWARNING);
				return FALSE;
			}
		const CString strPreso = CodiceConNomePreso(GetUpdatableSqlSession(), this, *m_pDBTRighe,
													GetTesta()->f_Esercizio, GetTesta()->f_ModelloRiclassific);
		if (!strPreso.IsEmpty())
		{
			AfxMessageBox(strPreso, MB_OK | MB_ICONWARNING);
			return FALSE;
		}
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::OnOkTransaction");
		return FALSE;
	}
	if (GetTesta()->f_TipoModello.GetItemValue() == KVZ_MODELLO_DRIVERS)
	{
		AfxMessageBox(MessaggioTipoDrivers(), MB_OK | MB_ICONWARNING);
		SetCtrlFocus(IDC_RCL_TIPOMODELLO);
		return FALSE;
	}
	// A text that is no formula at all is never stored: the row and the column say where.
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i);
		for (int f = 0; f < KVZ_NUM_FORMULE_RIGA; ++f)
		{
			const CString strFormula = Kvz_DBTRiclassificRighe::Formula(pRiga, f).GetString();
			const CString strMotivo = Kvz_ErroreDiSintassi(strFormula);
			if (strMotivo.IsEmpty())
				continue;
			m_pDBTRighe->SetCurrentRow(i);
			AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Formula non valida: riga %d, codice %s, %s ")
																 _T("\"%s\": %s."),
																 kSource),
											 i + 1, pRiga->f_CodRiclassificato.GetString().GetString(), kColonneFormula[f],
											 strFormula.GetString(), strMotivo.GetString()));
			return FALSE;
		}
	}
	BOOL bAvvisi = FALSE;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i);
		if (pRiga->f_Formula.IsEmpty() && !FormulaFacoltativa(pRiga->f_TipoRiga.GetItemValue()))
		{
			GetMessages()->Add(CString::Formatted(AfxLoadSourceString(_T("Attenzione: formula vuota alla riga con codice %s."),
																	  kSource),
												  pRiga->f_CodRiclassificato.GetString().GetString()),
							   CMessages::MSG_WARNING);
			bAvvisi = TRUE;
		}
		pRiga->f_Posizione = i + 1;
		pRiga->SetStorable();
	}
	if (bAvvisi)
	{
		// The user reads the warnings and decides; nobody answering keeps the model unsaved.
		const CString testo = GetMessages()->ToString();
		GetMessages()->Clear();
		if (AfxMessageBox(testo + "\n" + AfxLoadSourceString(_T("Salvare comunque il modello?"), kSource),
						  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
			return FALSE;
	}
	if (!ConfermaRigheLette(RigheRimosse()))
		return FALSE;
	// A new centre's or job's model: the lists that total every other one may take it too.
	std::vector<Kvz_ListaDiTuttiICentri> listeDelCentro;
	const int nTipo = GetTesta()->f_TipoModello.GetItemValue();
	try
	{
		if (GetFormMode() == NEW && (nTipo == KVZ_MODELLO_CENTRO || nTipo == KVZ_MODELLO_COMMESSA) &&
			!Kvz_ChiediCentroNelleListe(this, GetUpdatableSqlSession(), GetTesta()->f_Esercizio,
										GetTesta()->f_ModelloRiclassific, nTipo == KVZ_MODELLO_CENTRO ? 0 : 1,
										listeDelCentro))
			return FALSE;
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::OnOkTransaction");
		return FALSE;
	}
	try
	{
		// The rows' codes and symbols follow what is saved: codes no longer in the model lose
		// theirs, every saved code has its own, in this transaction.
		// A copy's codes and symbols come with the model they were copied for, or not at all.
		if (GetFormMode() == NEW && m_bCopiaInCorso && !ScriviCopia())
			return FALSE;
		CancellaCodiciRimossi();
		Kvz_RegistroCodici registro(this, FALSE);
		RegistraCodiciRighe(registro);
		CaricaCodiciFormulaRighe();
		AvvisaRapportiSenzaProgressivo();
		if (!SalvaContatori())
			return FALSE;
		if (!Kvz_AggiungiCentroAlleListe(this, GetUpdatableSqlSession(), GetTesta()->f_Esercizio,
										 GetTesta()->f_ModelloRiclassific, nTipo == KVZ_MODELLO_CENTRO ? 0 : 1,
										 listeDelCentro))
			return FALSE;
		AggiornaDescrizioniBrevi();
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::OnOkTransaction");
		return FALSE;
	}
	return TRUE;
}

void Kvz_CDeRiclassificazioniDoc::AvvisaRapportiSenzaProgressivo()
{
	// A print sums a row's months; a quotient's months do not add up to the range's quotient,
	// which only a progressive (dividend and divisor) gives.
	std::set<std::string> codici;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		codici.insert(m_pDBTRighe->GetRiga(i)->f_CodRiclassificato.GetString().str());
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i);
		if (!pRiga->f_CodRiclDividendoProgr.IsEmpty() && !pRiga->f_CodRiclDivisoreProgr.IsEmpty())
			continue;
		for (int f = 0; f < KVZ_NUM_FORMULE_RIGA; ++f)
		{
			const CString divisore =
				kvzdocuments::CodiceDivisore(Kvz_DBTRiclassificRighe::Formula(pRiga, f).GetString().str(), codici);
			if (divisore.IsEmpty())
				continue;
			// A symbol (a headcount) divides as much as a code does.
			const CString per = divisore[0] == '_'
									? CString::Formatted(AfxLoadSourceString(_T("per %s"), kSource), divisore.GetString())
									: CString::Formatted(AfxLoadSourceString(_T("per il codice %s"), kSource),
														 divisore.GetString());
			GetMessages()->Add(
				CString::Formatted(AfxLoadSourceString(_T("Attenzione: la riga con codice %s divide %s "
														  "senza dividendo e divisore per progressivo: su più mesi "
														  "le stampe ne daranno la somma dei rapporti mensili."),
													   kSource),
								   pRiga->f_CodRiclassificato.GetString().GetString(), per.GetString()),
				CMessages::MSG_WARNING);
			break;
		}
	}
}

std::map<std::string, std::vector<std::string>>
Kvz_CDeRiclassificazioniDoc::CodiciLettiDaiSimboli(const std::vector<std::string>& codici,
												   std::map<std::string, std::string>* pMancanti)
{
	std::map<std::string, std::vector<std::string>> letti;
	const Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	const std::string modello = Maiuscolo(pTesta->f_ModelloRiclassific.GetString());
	try
	{
		std::set<std::string> esterni;
		for (const auto& p : kvz_copia::LeggiSimboli<Kvz_TAnagSimboli>(GetReadOnlySqlSession(), pTesta->f_Esercizio,
																		pTesta->f_ModelloRiclassific))
			if (p->f_UsaAziendaEsterna)
				esterni.insert(Maiuscolo(p->f_NomeSimbolo.GetString()));
		for (const auto& p : kvz_copia::LeggiSimboli<Kvz_TSimboliCodiciRiclass>(
				 GetReadOnlySqlSession(), pTesta->f_Esercizio, pTesta->f_ModelloRiclassific))
		{
			const Kvz_TSimboliCodiciRiclass& d = *p;
			// Only a symbol that reads this model of this year, in this company.
			if (!d.f_ValoreEsSymb && d.f_ValoreEs.GetValue() != pTesta->f_Esercizio.GetValue())
				continue;
			if (!d.f_ValoreModelloSymb && Maiuscolo(d.f_ValoreModello.GetString()) != modello)
				continue;
			if (esterni.count(Maiuscolo(d.f_NomeSimbolo.GetString())))
				continue;
			std::string da = Maiuscolo(d.f_ValoreCodice.GetString()), a = Maiuscolo(d.f_ValoreCodiceA.GetString());
			if (da.empty())
				da = a;
			if (a.empty())
				a = da;
			// The rows between the two ends' positions, as the run takes them.
			const auto itDa = std::find(codici.begin(), codici.end(), da);
			const auto itA = std::find(codici.begin(), codici.end(), a);
			if (pMancanti && da == a && itDa == codici.end())
				(*pMancanti)[Maiuscolo(d.f_NomeSimbolo.GetString())] = d.f_ValoreCodice.GetString().str();
			if (itDa == codici.end() || itA == codici.end() || itDa > itA)
				continue;
			letti[Maiuscolo(d.f_NomeSimbolo.GetString())].assign(itDa, itA + 1);
		}
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::CodiciLettiDaiSimboli");
	}
	return letti;
}

void Kvz_CDeRiclassificazioniDoc::CaricaCodiciFormulaRighe()
{
	SvuotaMapContatori();
	// No symbol comes or goes while the rows are counted: the engine reads the names once, as
	// they are now (other processes may have written some since the rows were typed).
	struct NomiMantenuti
	{
		Kvz_New_MngFormula* p;
		~NomiMantenuti() { p->MantieniNomi(FALSE); }
	} nomi{GetMngFormula()};
	nomi.p->SvuotaNomiValidazione();
	nomi.p->MantieniNomi(FALSE);
	nomi.p->MantieniNomi(TRUE);
	// The rows' codes, and those each row's formula reads, for the cycles among them.
	std::vector<std::string> codici;
	std::map<std::string, std::set<std::string>> letture;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		codici.push_back(Maiuscolo(m_pDBTRighe->GetRiga(i)->f_CodRiclassificato.GetString()));
	// The codes of this model a reclassified-code symbol reads: its own code for R and a code,
	// the rows between the two ends of its definition for a symbol of another name.
	// A symbol over one code of this model that is no row fails the run: said while it can be mended.
	std::map<std::string, std::string> mancanti;
	std::set<std::string> mancantiDetti;
	const std::map<std::string, std::vector<std::string>> codiciDeiSimboli = CodiciLettiDaiSimboli(codici, &mancanti);
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i);
		SetContestoRiga(pRiga);
		// A formula the run could not evaluate (a wrong syntax, an unknown name) is saved as the
		// user typed it, with a warning naming its row; it is not counted.
		// One reason once, with every formula of the row it stops (the budget formulas follow the main one).
		std::vector<std::pair<CString, CString>> nonValide;  // reason, the formulas
		for (int f = 0; f < KVZ_NUM_FORMULE_RIGA; ++f)
		{
			const CString strFormula = Kvz_DBTRiclassificRighe::Formula(pRiga, f).GetString();
			if (strFormula.IsEmpty())
				continue;
			const std::vector<CMessages::Message> prima = GetMessages()->GetMessages();
			if (ParseFormula(strFormula))
			{
				if (f == 0)
					for (int k = 0; k < GetSimboli().GetSize(); ++k)
					{
						const std::string nome = Maiuscolo(GetSimboli().GetAt(k));
						const size_t inizio = nome.find_first_not_of('_');
						if (inizio == std::string::npos)
							continue;
						if (auto it = mancanti.find(nome.substr(inizio));
							it != mancanti.end() && mancantiDetti.insert(it->first).second)
							GetMessages()->Add(
								CString::Formatted(AfxLoadSourceString(_T("Attenzione: il simbolo %s legge il codice %s, "
																		  "che non e' una riga del modello: la "
																		  "riclassificazione dara' errore."),
																	   kSource),
												   GetSimboli().GetAt(k).GetString(), it->second.c_str()),
								CMessages::MSG_WARNING);
						auto& letti = letture[Maiuscolo(pRiga->f_CodRiclassificato.GetString())];
						if (auto it = codiciDeiSimboli.find(nome.substr(inizio)); it != codiciDeiSimboli.end())
							letti.insert(it->second.begin(), it->second.end());
						else if (nome[inizio] == 'R' && inizio + 1 < nome.size())  // a code's own symbol
							letti.insert(nome.substr(inizio + 1));
					}
				// Budget formulas are not counted.
				if (f < KVZ_NUM_POSIZ_FORMULA)
					CaricaCodiciFormula(strFormula, f);
				continue;
			}
			CString strMotivo;
			const auto& dopo = GetMessages()->GetMessages();
			for (size_t m = prima.size(); m < dopo.size(); ++m)
				strMotivo += (strMotivo.IsEmpty() ? "" : "; ") + dopo[m].text;
			GetMessages()->Clear();
			for (const CMessages::Message& m : prima)
				GetMessages()->Add(m.text, m.type);
			// Refused as it was typed, with its reason: one message per fault.
			if (FormulaSegnalata(strFormula))
				continue;
			auto it = std::find_if(nonValide.begin(), nonValide.end(), [&](auto& n) { return n.first == strMotivo; });
			if (it == nonValide.end())
				nonValide.emplace_back(strMotivo, kColonneFormula[f]);
			else
				it->second += CString(", ") + kColonneFormula[f];
		}
		CString strNonValide;
		for (auto& [strMotivo, strColonne] : nonValide)
			strNonValide += CString::Formatted("%s%s%s%s", strNonValide.IsEmpty() ? "" : "; ", strColonne.GetString(),
											   strMotivo.IsEmpty() ? "" : ": ", strMotivo.GetString());
		if (!strNonValide.IsEmpty())
			GetMessages()->Add(
				CString::Formatted(AfxLoadSourceString(_T("Attenzione: alla riga con codice %s ci sono formule che non si "
														  "possono calcolare (%s); la riclassificazione le lascerà a 0."),
													   kSource),
								   pRiga->f_CodRiclassificato.GetString().GetString(), strNonValide.GetString()),
				CMessages::MSG_WARNING);
	}
	// Rows that read themselves, directly or through others, have no value: the run leaves them
	// at 0 and fails. Said here, by name, while they can still be mended.
	const std::set<std::string> inModello(codici.begin(), codici.end());
	for (auto& voce : letture)
		std::erase_if(voce.second, [&](const std::string& c) { return !inModello.count(c); });
	for (const std::string& ciclo : CicliTraRighe(codici, letture))
		GetMessages()->Add(CString::Formatted(AfxLoadSourceString(_T("Attenzione: le righe %s si leggono a vicenda "
																	 "(ricorsivita'): la riclassificazione non le "
																	 "può calcolare."),
																  kSource),
											  ciclo.c_str()),
						   CMessages::MSG_WARNING);
	m_FormuleSegnalate.clear();
	CaricaContatoriGenerali();
}

void Kvz_CDeRiclassificazioniDoc::InizializzaContatoriDaTabella(BOOL bRileggi)
{
	// A reading put off and not done yet that was to read the details again still is.
	const bool bRileggiOra = bRileggi || (IsLetturaRinviata() && m_bRileggiRinviato);
	SvuotaMapContatori();
	SvuotaContatoriGenerali();
	// The year's details are read when the counters are first looked at (a symbol's grid, the
	// counters' view): a save reads by code what it needs, and a new model never reads them.
	m_bRileggiRinviato = bRileggiOra;
	const DataInt esercizio = GetTesta()->f_Esercizio;
	const CString modello = GetTesta()->f_ModelloRiclassific.GetString();
	RinviaLettura(
		[this, esercizio, modello, bRileggiOra](Kvz_MapContatori& mappa, Kvz_ArrayContatori& generali) {
			LeggiContatoriDaTabella(esercizio, modello, bRileggiOra, mappa, generali);
		},
		[this, esercizio, modello](const DataEnum& aTipo, const std::vector<const DataStr*>& codici) {
			return LeggiUsiDeiCodici(esercizio, modello, aTipo, codici);
		},
		[this, esercizio] { return ContaUsiDellEsercizio(esercizio); });
}

long Kvz_CDeRiclassificazioniDoc::ContaUsiDellEsercizio(const DataInt& esercizio)
{
	DataLng n;
	try
	{
		Kvz_TContatoriDettaglio rec;
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open();
		table.SelectSqlFun("COUNT(*)", n);
		table.AddParam("p1", rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		table.SetParamValue("p1", esercizio);
		table.Query();
		table.Close();
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::ContaUsiDellEsercizio");
	}
	return n.GetValue();
}

Kvz_CUtilizzaFormuleDoc::UsiPerCodice Kvz_CDeRiclassificazioniDoc::LeggiUsiDeiCodici(
	const DataInt& esercizio, const CString& modello, const DataEnum& aTipo, const std::vector<const DataStr*>& codici)
{
	UsiPerCodice usi;
	std::set<std::string> chiesti;
	for (const DataStr* p : codici)
		chiesti.insert(p->GetString().str());
	try
	{
		Kvz_TContatoriDettaglio rec;
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open();
		table.SelectAll();
		table.AddParam("p1", rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		table.AddParam("p2", rec.f_TipoCodice);
		table.AddFilterColumn(rec.f_TipoCodice);
		for (const CString& k : rec.GetPrimaryKey())
			table.AddSortColumn(k);
		table.SetParamValue("p1", esercizio);
		table.SetParamValue("p2", aTipo);
		Kvz_FiltraCodici(table, rec.f_Codice, codici);
		// The database finds a code whatever its case; the counters tell them apart.
		for (table.Query(); !table.IsEOF(); table.MoveNext())
			if (chiesti.count(rec.f_Codice.GetString().str()))
				usi[rec.f_Codice.GetString().str()].push_back({rec.f_FormulaCheUtilizza.GetValue(), static_cast<long>(rec.f_ContatoreUtilizzi),
							   rec.f_ModelloRiclassific.GetString().CompareNoCase(modello) != 0 ||
								   rec.f_TipoCodCheUtilizza.GetItemValue() != kTipoCodiceRiclassificato});
		table.Close();
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::LeggiUsiDeiCodici");
	}
	return usi;
}

void Kvz_CDeRiclassificazioniDoc::LeggiContatoriDaTabella(const DataInt& esercizio, const CString& modello, bool bRileggi,
														   Kvz_MapContatori& mappa, Kvz_ArrayContatori& generali)
{
	// General counters by kind and code, in array order: the first one made is the one found.
	std::map<std::pair<DWORD, std::string>, Kvz_ArrayContatoriElem*> indice;
	try
	{
		// The year's details as the record's preparation read them serve a new model code too,
		// while the process has not written them since.
		const std::uint64_t nCambi =
			AfxGetTableChanges(Kvz_TContatoriDettaglio().GetTableName(), GetReadOnlySqlSession()->Db());
		if (bRileggi || !m_bDettagliLetti || m_nDettagliEsercizio != esercizio.GetValue() || m_nDettagliCambi != nCambi)
		{
			m_bDettagliLetti = false;
			// In key order: on a server ordered here when every code is of ASCII characters (a
			// server sorts many rows on text keys slowly, where the process takes a moment), by the
			// database otherwise, which may fold other letters too; SQLite reads them in its key's
			// order without a sort.
			const SqlConnection* pConn = GetReadOnlySqlSession()->GetSqlConnection();
			for (const bool bOrdinati : {false, true})
			{
				if (!bOrdinati && !pConn->IsServer())
					continue;
				m_Dettagli.clear();
				bool bAscii = true;
				Kvz_TContatoriDettaglio rec;
				SqlTable table(&rec, GetReadOnlySqlSession(), this);
				table.Open();
				table.SelectAll();
				table.AddParam("p1", rec.f_Esercizio);
				table.AddFilterColumn(rec.f_Esercizio);
				if (bOrdinati)
					for (const CString& k : rec.GetPrimaryKey())
						table.AddSortColumn(k);
				else
					table.SetUnordered();
				table.SetParamValue("p1", esercizio);
				for (table.Query(); !table.IsEOF(); table.MoveNext())
				{
					m_Dettagli.push_back({rec.f_TipoCodice, rec.f_Codice, rec.f_ModelloRiclassific.GetString(),
										  rec.f_TipoCodCheUtilizza.GetItemValue(), rec.f_FormulaCheUtilizza,
										  static_cast<long>(rec.f_ContatoreUtilizzi), pConn->StoredValue(rec.f_TipoCodice),
										  pConn->StoredValue(rec.f_TipoCodCheUtilizza), rec.f_CodiceCheUtilizza.GetString()});
					const Dettaglio& d = m_Dettagli.back();
					bAscii = bAscii && Kvz_SoloAscii(d.codice.GetString()) && Kvz_SoloAscii(d.modello) && Kvz_SoloAscii(d.codiceUtilizza);
				}
				table.Close();
				if (bOrdinati)
					break;
				if (bAscii)
				{
					// The key after the year: kind, code, model, using kind, using code, formula.
					// The rows' places sorted, then the rows moved once.
					std::vector<size_t> ordine(m_Dettagli.size());
					for (size_t i = 0; i < ordine.size(); ++i)
						ordine[i] = i;
					std::sort(ordine.begin(), ordine.end(), [this](size_t i, size_t j) {
						const Dettaglio& a = m_Dettagli[i];
						const Dettaglio& b = m_Dettagli[j];
						if (a.tipoCodiceDb != b.tipoCodiceDb)
							return a.tipoCodiceDb < b.tipoCodiceDb;
						if (const int c = Kvz_ConfrontaComeDatabase(a.codice.GetString(), b.codice.GetString()))
							return c < 0;
						if (const int c = Kvz_ConfrontaComeDatabase(a.modello, b.modello))
							return c < 0;
						if (a.tipoUtilizzaDb != b.tipoUtilizzaDb)
							return a.tipoUtilizzaDb < b.tipoUtilizzaDb;
						if (const int c = Kvz_ConfrontaComeDatabase(a.codiceUtilizza, b.codiceUtilizza))
							return c < 0;
						return a.nFormula < b.nFormula;
					});
					std::vector<Dettaglio> ordinati;
					ordinati.reserve(m_Dettagli.size());
					for (size_t i : ordine)
						ordinati.push_back(std::move(m_Dettagli[i]));
					m_Dettagli = std::move(ordinati);
					break;
				}
			}
			m_bDettagliLetti = true;
			m_nDettagliEsercizio = esercizio.GetValue();
			m_nDettagliCambi = nCambi;
		}
	}
	catch (const SqlException& e)
	{
		m_bDettagliLetti = false;  // what was read counts, and is read again next time
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::InizializzaContatoriDaTabella");
	}
	for (const Dettaglio& d : m_Dettagli)
	{
		auto& pArray = mappa[d.codice.GetString()];
		if (!pArray)
			pArray = std::make_unique<Kvz_ArrayDettaglioContatori>();
		auto* pElem = new Kvz_ArrayDettaglioContatoriElem(d.tipoCodice, d.codice);
		// A position outside the eleven has no slot: the use is not counted in detail.
		if (d.nFormula >= 0 && d.nFormula < KVZ_NUM_POSIZ_FORMULA)
			pElem->m_nContatori[d.nFormula] += static_cast<int>(d.nUtilizzi);
		Kvz_ArrayContatoriElem*& pGen = indice[{d.tipoCodice.GetValue(), d.codice.GetString().str()}];
		if (!pGen)
		{
			pGen = new Kvz_ArrayContatoriElem(d.tipoCodice, d.codice);
			generali.Add(pGen);
		}
		const int uso = static_cast<int>(d.nUtilizzi);
		if (d.modello.CompareNoCase(modello) != 0 || d.tipoUtilizza != kTipoCodiceRiclassificato)
			pGen->m_nUtilizziAltri += uso;
		pGen->m_nUtilizziDoc += uso;
		pArray->Add(pElem);
	}
}

BOOL Kvz_CDeRiclassificazioniDoc::AzzeraTabellaModello(LPCTSTR szTabella, LPCTSTR szColEsercizio, LPCTSTR szColModello)
{
	try
	{
		// The values are bound (a code may hold a quote), and the work joins the document's
		// transaction when one is open.
		GetUpdatableSqlSession()->ExecuteSQL(
			CString::Formatted("DELETE FROM %s WHERE %s=? AND %s=?", szTabella, szColEsercizio, szColModello),
			{&m_EsercizioDaAzzerare, &m_ModelloDaAzzerare});
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::AzzeraTabellaModello");
		return FALSE;
	}
	return TRUE;
}

BOOL Kvz_CDeRiclassificazioniDoc::CancellaTuttiISimboli()
{
	if (m_ModelloDaAzzerare.IsEmpty() || m_EsercizioDaAzzerare.IsEmpty())
	{
		ASSERT_RELEASE_FAILED("!m_ModelloDaAzzerare.IsEmpty()", "Kvz_CDeRiclassificazioniDoc::CancellaTuttiISimboli",
							  kSource);
		return FALSE;
	}
	// Every step runs even after a failure, so that the caller's roll-back is the only undo.
	BOOL bOk = TRUE;
	for (LPCTSTR szTabella :
		 {Kvz_TAnagSimboli::GetStaticName(), Kvz_TSimboliPianoBase::GetStaticName(),
		  Kvz_TElencoContiSimboloPBase::GetStaticName(), Kvz_TSimboliCodiciExtracont::GetStaticName(),
		  Kvz_TSimboliCodiciRiclass::GetStaticName(), Kvz_TSimboliOutputRiclass::GetStaticName(),
		  Kvz_TAnagMacro::GetStaticName(), Kvz_TCodiciRiclassificato::GetStaticName(), Kvz_TRiclassificato::GetStaticName()})
		bOk = AzzeraTabellaModello(szTabella, _T("Esercizio"), _T("ModelloRiclassific")) && bOk;
	// The results header of the model's runs; a grouping's of the same code is the grouping's.
	try
	{
		const DataEnum tipo(E_KVZ_TIPOELABORAZIONE, 0);
		GetUpdatableSqlSession()->ExecuteSQL(
			CString::Formatted("DELETE FROM %s WHERE Esercizio=? AND TipoElaborazione=? AND ModelloRiclassific=?",
							   Kvz_TRiclassificatoTesta::GetStaticName()),
			{&m_EsercizioDaAzzerare, &tipo, &m_ModelloDaAzzerare});
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::CancellaTuttiISimboli");
		bOk = FALSE;
	}
	return CancellaRisultatiEContatori() && bOk;
}

BOOL Kvz_CDeRiclassificazioniDoc::CancellaRisultatiEContatori()
{
	// The uses the model's rows made leave the general counters of the codes they used.
	try
	{
		Kvz_TContatoriDettaglio rec;
		SqlTable table(&rec, GetUpdatableSqlSession(), this);
		table.Open();
		table.SelectAll();
		table.AddParam("p1", rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		table.AddParam("p2", rec.f_ModelloRiclassific);
		table.AddFilterColumn(rec.f_ModelloRiclassific);
		table.AddParam("p3", rec.f_TipoCodCheUtilizza);
		table.AddFilterColumn(rec.f_TipoCodCheUtilizza);
		table.SetParamValue("p1", m_EsercizioDaAzzerare);
		table.SetParamValue("p2", m_ModelloDaAzzerare);
		table.SetParamValue("p3", TipoRiclassificato());
		std::vector<std::unique_ptr<Kvz_TContatoriDettaglio>> righe;
		for (table.Query(); !table.IsEOF(); table.MoveNext())
			righe.emplace_back(static_cast<Kvz_TContatoriDettaglio*>(rec.Clone()));
		table.Close();
		// Each code's counter less the model's uses, in the order of the codes (as a save moves
		// them): a save of another document at the same time keeps its own change.
		std::sort(righe.begin(), righe.end(), [](const auto& x, const auto& y) {
			CString cx = x->f_Codice.GetString(), cy = y->f_Codice.GetString();
			cx.MakeUpper();
			cy.MakeUpper();
			return std::make_pair(x->f_TipoCodice.GetValue(), cx.str()) < std::make_pair(y->f_TipoCodice.GetValue(), cy.str());
		});
		const CString strTogli = CString::Formatted(
			"UPDATE %s SET ContatoreUtilizzi = CASE WHEN ContatoreUtilizzi > ? THEN ContatoreUtilizzi - ? ELSE 0 END "
			"WHERE Esercizio = ? AND TipoCodice = ? AND Codice = ?",
			Kvz_TContatoriCodici::GetStaticName());
		for (const auto& p : righe)
			GetUpdatableSqlSession()->ExecuteSQL(
				strTogli, {&p->f_ContatoreUtilizzi, &p->f_ContatoreUtilizzi, &p->f_Esercizio, &p->f_TipoCodice, &p->f_Codice});
		const DataEnum tipo = TipoRiclassificato();
		GetUpdatableSqlSession()->ExecuteSQL(
			CString::Formatted("DELETE FROM %s WHERE Esercizio=? AND ModelloRiclassific=? AND TipoCodCheUtilizza=?",
							   Kvz_TContatoriDettaglio::GetStaticName()),
			{&m_EsercizioDaAzzerare, &m_ModelloDaAzzerare, &tipo});
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::CancellaTuttiISimboli");
		return FALSE;
	}
	return TRUE;
}

BOOL Kvz_CDeRiclassificazioniDoc::CanDoDeleteRecord()
{
	const Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	const DataStr modello = pTesta->f_ModelloRiclassific;
	const DataInt esercizio = pTesta->f_Esercizio;
	std::set<CString> modelli, codici, drivers;
	try
	{
		for (const auto& p : kvz_copia::LeggiDi<Kvz_TSimboliOutputRiclass>(
				 GetReadOnlySqlSession(), &Kvz_TSimboliOutputRiclass::f_Esercizio, esercizio,
				 &Kvz_TSimboliOutputRiclass::f_ValoreModello, modello))
			if (p->f_ModelloRiclassific.GetString() != modello.GetString())
				modelli.insert(p->f_ModelloRiclassific.GetString());
		// The code symbols of other models that read its rows' formulas.
		for (const auto& p : kvz_copia::LeggiDi<Kvz_TSimboliCodiciRiclass>(
				 GetReadOnlySqlSession(), &Kvz_TSimboliCodiciRiclass::f_Esercizio, esercizio,
				 &Kvz_TSimboliCodiciRiclass::f_ValoreModello, modello))
			if (p->f_ValoreModelloSymb != TRUE && p->f_ModelloRiclassific.GetString() != modello.GetString())
				codici.insert(p->f_ModelloRiclassific.GetString());
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::CanDoDeleteRecord");
		return FALSE;
	}
	try
	{
		for (const auto& [anno, driver] : DriversDelModello(esercizio, modello))
			drivers.insert(driver);
	}
	catch (const SqlException&)
	{
		// A company without the cost-driver tables has no drivers to name; the question stays.
		drivers.clear();
	}
	auto elenco = [](const std::set<CString>& codici) {
		CString s;
		for (const CString& c : codici)
			s += (s.IsEmpty() ? "" : ", ") + c;
		return s;
	};
	CString strLettori;
	if (!modelli.empty())
		strLettori = CString::Formatted(" I simboli dei modelli %s leggono i suoi risultati", elenco(modelli).GetString());
	if (!codici.empty())
		strLettori += CString::Formatted("%s simboli dei modelli %s leggono le formule dei suoi codici",
										 strLettori.IsEmpty() ? " I" : ", i", elenco(codici).GetString());
	if (!strLettori.IsEmpty())
		strLettori += ": daranno errore a ogni riclassificazione.";
	// A driver's target that is no model shares nothing: the drivers lose it, with its increments.
	m_bTogliDaiDrivers = !drivers.empty();
	if (m_bTogliDaiDrivers)
		strLettori += CString::Formatted(" I drivers %s lo hanno tra i modelli di destinazione: ne sara' tolto.",
										 elenco(drivers).GetString());
	return AfxMessageBox(CString::Formatted(AfxLoadSourceString("Cancellare il modello %s dell'esercizio %d con i suoi "
																"risultati?%s",
																kSource),
											modello.GetString().GetString(), esercizio.GetValue(),
											strLettori.GetString()),
						 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

BOOL Kvz_CDeRiclassificazioniDoc::OnDeleteTransaction()
{
	// A run computing the model would write its results again after the delete: the delete
	// waits for a run in progress (a run started after it waits for the delete), or is refused.
	if (!Kvz_SenzaElaborazioniInCorso(GetContext(),
									  AfxLoadSourceString(_T("L'azienda è occupata da un'elaborazione in corso di un altro "
															 "utente: modello non cancellato, riprovare al suo termine."),
														  kSource)))
		return FALSE;
	try
	{
		if (!Kvz_UnSalvataggioAllaVolta(GetContext(), GetTesta()->GetTableName()))
		{
			AfxMessageBox(Kvz_AziendaOccupata(), MB_OK | MB_ICONWARNING);
			return FALSE;
		}
		// A centre's or job's model gone: the lists that total every one may let it go too.
		const int nTipo = GetTesta()->f_TipoModello.GetItemValue();
		if ((nTipo == KVZ_MODELLO_CENTRO || nTipo == KVZ_MODELLO_COMMESSA) &&
			!Kvz_ChiediCentroFuoriDalleListe(this, GetUpdatableSqlSession(), GetTesta()->f_Esercizio,
											 GetTesta()->f_ModelloRiclassific, nTipo == KVZ_MODELLO_CENTRO ? 0 : 1))
			return FALSE;
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::OnDeleteTransaction");
		return FALSE;
	}
	const Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	m_ModelloDaAzzerare = pTesta->f_ModelloRiclassific;
	m_EsercizioDaAzzerare = pTesta->f_Esercizio;
	if (m_bTogliDaiDrivers)
	{
		SqlSession* pSession = GetUpdatableSqlSession();
		const CString questaDitta = _T("TRIM(Ditta) IN ('', '.')");
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM KvzDriversModelli WHERE EsercizioRiclassific = ? AND "
												"ModelloRiclassific = ? AND %s",
												questaDitta.GetString()),
							 {&pTesta->f_Esercizio, &pTesta->f_ModelloRiclassific});
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM KvzDriversScritti WHERE EsercizioRiclassific = ? AND "
												"ModelloRiclassific = ? AND %s",
												questaDitta.GetString()),
							 {&pTesta->f_Esercizio, &pTesta->f_ModelloRiclassific});
		// The increments of a target the driver no longer has, in any year.
		pSession->ExecuteSQL(
			CString::Formatted("DELETE FROM KvzDriversIncrementi WHERE ModelloRiclassificInter = ? AND %s AND NOT EXISTS "
							   "(SELECT 1 FROM KvzDriversModelli m WHERE m.Esercizio = KvzDriversIncrementi.Esercizio AND "
							   "m.ModelloDrivers = KvzDriversIncrementi.ModelloDrivers AND m.Ditta = "
							   "KvzDriversIncrementi.Ditta AND m.ModelloRiclassific = "
							   "KvzDriversIncrementi.ModelloRiclassificInter)",
							   questaDitta.GetString()),
			{&pTesta->f_ModelloRiclassific});
	}
	// A model whose symbols could not all go stays whole.
	return TogliDaiRaggruppamenti() && CancellaTuttiISimboli();
}

BOOL Kvz_CDeRiclassificazioniDoc::TogliDaiRaggruppamenti()
{
	static const char* const kColonne[] = {
		"Valore",			"ValoreBudgetA",		  "ValoreBudgetB",			"ValoreBudgetC",		  "Valore1",
		"Valore2",			"Valore3",				  "Valore4",				"Valore5",				  "Valore6",
		"Valore7",			"Valore8",				  "Valore9",				"Valore10",				  "TotaleRiportato",
		"TotaleRiportatoBudgetA", "TotaleRiportatoBudgetB", "TotaleRiportatoBudgetC", "TotaleRiportato1", "TotaleRiportato2",
		"TotaleRiportato3", "TotaleRiportato4",		  "TotaleRiportato5",		"TotaleRiportato6",		  "TotaleRiportato7",
		"TotaleRiportato8", "TotaleRiportato9",		  "TotaleRiportato10"};
	CString strSet;
	for (const char* c : kColonne)
		strSet += CString::Formatted("%s\"%s\" = ?", strSet.IsEmpty() ? "" : ", ", c);
	const CString strAggiorna = CString::Formatted(
		"UPDATE \"Kvz_Riclassificato\" SET %s WHERE \"Esercizio\" = ? AND \"ModelloRiclassific\" = ? AND "
		"\"TipoDatoPianoBase\" = ? AND \"CodRiclassificato\" = ? AND \"Mese\" = ?",
		strSet.GetString());
	auto chiave = [](const Kvz_TRiclassificato& r) {
		return r.f_TipoDatoPianoBase.FormatData().str() + "|" +
			   Kvz_New_MngFormula::ChiaveTesto(r.f_CodRiclassificato.GetString()).str() + "|" + r.f_Mese.FormatData().str();
	};
	try
	{
		SqlSession* pSession = GetUpdatableSqlSession();
		const auto gruppi = kvz_copia::LeggiSimboli<Kvz_TRiclassificazioneRaggrupp>(pSession, m_EsercizioDaAzzerare,
																				   m_ModelloDaAzzerare);
		if (gruppi.empty())
			return TRUE;
		const auto propri = kvz_copia::LeggiSimboli<Kvz_TRiclassificato>(pSession, m_EsercizioDaAzzerare, m_ModelloDaAzzerare);
		for (const auto& g : gruppi)
		{
			std::map<std::string, std::unique_ptr<Kvz_TRiclassificato>> suoi;
			for (auto& p : kvz_copia::LeggiSimboli<Kvz_TRiclassificato>(pSession, m_EsercizioDaAzzerare, g->f_CodRaggrupp))
				suoi[chiave(*p)] = std::move(p);
			// The model's figures out of the grouping's sums, cents staying cents as the run sums.
			for (const auto& p : propri)
			{
				const auto it = suoi.find(chiave(*p));
				if (it == suoi.end())
					continue;
				Kvz_TRiclassificato& r = *it->second;
				std::vector<const DataObj*> params;
				for (const char* c : kColonne)
				{
					auto* pTot = static_cast<DataMon*>(r.GetDataObjFromColumnName(c));
					const double a = pTot->GetValue(),
								 b = static_cast<const DataMon*>(p->GetDataObjFromColumnName(c))->GetValue();
					const bool bCentesimi =
						FormatHelpers::RoundDecimals(a, 2) == a && FormatHelpers::RoundDecimals(b, 2) == b;
					*pTot = FormatHelpers::RoundDecimals(a - b, bCentesimi ? 2 : 9);
					params.push_back(pTot);
				}
				params.insert(params.end(), {&r.f_Esercizio, &r.f_ModelloRiclassific, &r.f_TipoDatoPianoBase,
											 &r.f_CodRiclassificato, &r.f_Mese});
				pSession->ExecuteSQL(strAggiorna, params);
			}
			// The rows no other model of the grouping has: the deleted one alone fed them.
			pSession->ExecuteSQL(
				"DELETE FROM \"Kvz_Riclassificato\" WHERE \"Esercizio\" = ? AND \"ModelloRiclassific\" = ? AND NOT EXISTS "
				"(SELECT 1 FROM \"Kvz_RiclassificazioneRaggrupp\" g JOIN \"Kvz_RiclassificazioneRighe\" r ON "
				"r.\"Esercizio\" = g.\"Esercizio\" AND r.\"ModelloRiclassific\" = g.\"ModelloRiclassific\" WHERE "
				"g.\"Esercizio\" = \"Kvz_Riclassificato\".\"Esercizio\" AND g.\"CodRaggrupp\" = ? AND "
				"g.\"ModelloRiclassific\" <> ? AND r.\"CodRiclassificato\" = \"Kvz_Riclassificato\".\"CodRiclassificato\")",
				{&m_EsercizioDaAzzerare, &g->f_CodRaggrupp, &g->f_CodRaggrupp, &m_ModelloDaAzzerare});
		}
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::TogliDaiRaggruppamenti");
		return FALSE;
	}
	return TRUE;
}

void Kvz_CDeRiclassificazioniDoc::OnGoInBrowseMode()
{
	RCL_COPIA = FALSE;
	LasciaSenzaSalvare();
}

void Kvz_CDeRiclassificazioniDoc::OnCloseDocument()
{
	// Closed with the changes dropped (a "no" to saving them, or the program ending).
	LasciaSenzaSalvare();
	Kvz_CUtilizzaFormuleDoc::OnCloseDocument();
}

void Kvz_CDeRiclassificazioniDoc::LasciaSenzaSalvare()
{
	ChiudiCopia();
	Kvz_New_MngFormula::SetNomiInSospeso(this, DataInt(), DataStr(), {});
	if (GetFormMode() == NEW)
		TogliSimboliSenzaModello();
	else
		Kvz_DimenticaScrittiDallEditore(static_cast<Kvz_CUtilizzaFormuleDoc*>(this));
}

void Kvz_CDeRiclassificazioniDoc::TogliSimboliSenzaModello()
{
	try
	{
		Kvz_TogliSimboliSenzaProprietario(GetUpdatableSqlSession(), static_cast<Kvz_CUtilizzaFormuleDoc*>(this));
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::TogliSimboliSenzaModello");
	}
}

// ---- model copy --------------------------------------------------------------------------------

// ---- counters view and report ------------------------------------------------------------------

// Opened while editing, the counters show the rows as they stand; only the save writes them.
void Kvz_CDeRiclassificazioniDoc::OnVisualizzaContatori()
{
	if (GetFormMode() == NEW || GetFormMode() == EDIT)
		CaricaCodiciFormulaRighe();
	if (CPlvCommandInterface* pCmd = AfxGetPlvCmdManager())
		m_pViewContatori = pCmd->RunDocument(kViewContatori, _T("Default"), nullptr, this);
}

void Kvz_CDeRiclassificazioniDoc::OnReportRiclassificazione()
{
	if (!m_pDBTRighe->GetRigaCorrente())
		return;
	// The report reads what is stored: an edit not saved writes no counter.
	EseguiReport(kReport);
}

void Kvz_CDeRiclassificazioniDoc::EseguiReport(LPCTSTR szNamespace)
{
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	if (!pCmd)
		return;
	auto pInfo = std::make_unique<CRendoInfo>();
	pInfo->SetNamespace(CPLVNamespace(szNamespace));
	pInfo->AddReport(CPLVNamespace(szNamespace));
	pInfo->AddParam(_T("w_EsercizioInput"), GetTesta()->f_Esercizio);
	pInfo->AddParam(_T("w_ModelloInput"), GetTesta()->f_ModelloRiclassific);
	if (CRendoDoc* pReport = pCmd->RunReport(pInfo.release(), this))
		pCmd->ReleaseReport(pReport);
}

DataMon Kvz_CDeRiclassificazioniDoc::ScegliValoreEsplosione(const DataMon& a, const DataMon& b, const DataMon& c) const
{
	return m_bEsplosioneSaldo ? a : m_bEsplosioneRateo ? b : c;
}

// ---- explosion rows read by reports ------------------------------------------------------------

DataBool Kvz_CDeRiclassificazioniDoc::Kvz_GetNextRigaEsplos(DataInt& nRiga, DataStr& aTitolo, DataStr& aTesto)
{
	const int i = nRiga.GetValue();
	if (i < 0 || static_cast<size_t>(i) >= m_RigheEsplosione.size())
		return DataBool(FALSE);
	Kvz_RigaEsplosione& r = m_RigheEsplosione[static_cast<size_t>(i)];
	if (r.TipoSimbolo.GetValue() == 0)
		r.TipoSimbolo = DataEnum(E_KVZ_TIPOSIMBOLO, 0);
	if (!r.Titolo)
	{
		aTesto = r.Testo;
		return DataBool(TRUE);
	}
	aTitolo = r.Testo;
	nRiga = i + 1;
	if (static_cast<size_t>(i + 1) < m_RigheEsplosione.size())
		aTesto = m_RigheEsplosione[static_cast<size_t>(i + 1)].Testo;
	return DataBool(TRUE);
}

DataBool Kvz_CDeRiclassificazioniDoc::Kvz_GetSubNextRigaEsplos(DataInt nRiga, DataInt& nSubRiga, DataStr& aTesto1,
															   DataStr& aTesto2, DataStr& aTesto3, DataStr& aTesto4,
															   DataStr& aTesto5, DataStr& aTesto6, DataMon& aImporto1,
															   DataMon& aImporto2)
{
	const int i = nRiga.GetValue();
	const int j = nSubRiga.GetValue();
	if (i < 0 || static_cast<size_t>(i) >= m_RigheEsplosione.size())
		return DataBool(FALSE);
	const auto& dettagli = m_RigheEsplosione[static_cast<size_t>(i)].Dettagli;
	if (j < 0 || static_cast<size_t>(j) >= dettagli.size())
		return DataBool(FALSE);
	const Kvz_RigaEsplosione::Dettaglio& d = dettagli[static_cast<size_t>(j)];
	DataStr* testi[] = {&aTesto1, &aTesto2, &aTesto3, &aTesto4, &aTesto5, &aTesto6};
	for (int k = 0; k < 6; ++k)
		*testi[k] = d.Testi[k];
	aImporto1 = d.Importi[0];
	aImporto2 = d.Importi[1];
	return DataBool(TRUE);
}

DataBool Kvz_CDeRiclassificazioniDoc::Kvz_GetDescrRigaEsplos(DataInt nRiga, DataStr& aDescrizione, DataInt& nLivello,
															  DataBool& bSimbolo)
{
	const int i = nRiga.GetValue();
	if (i < 0 || static_cast<size_t>(i) >= m_RigheEsplosione.size())
		return DataBool(FALSE);
	const Kvz_RigaEsplosione& r = m_RigheEsplosione[static_cast<size_t>(i)];
	aDescrizione = r.Descrizione;
	nLivello = r.Livello;
	bSimbolo = r.Titolo ? DataBool(FALSE) : DataBool(TRUE);
	return DataBool(TRUE);
}

DataBool Kvz_CDeRiclassificazioniDoc::Kvz_GetFiguraRigaEsplos(DataInt nRiga, DataDbl& aMese, DataDbl& aProgressivo)
{
	const int i = nRiga.GetValue();
	if (i < 0 || static_cast<size_t>(i) >= m_RigheEsplosione.size() || !m_RigheEsplosione[static_cast<size_t>(i)].bFigura)
		return DataBool(FALSE);
	const Kvz_RigaEsplosione& r = m_RigheEsplosione[static_cast<size_t>(i)];
	aMese = r.Figura[0];
	aProgressivo = r.Figura[1];
	return DataBool(TRUE);
}

// ---- form --------------------------------------------------------------------------------------

BOOL Kvz_CDeRiclassificazioniFrame::OnCreateAuxToolbar()
{
	AddToolbarCommand(ID_RCL_VISUALIZZA_CONTATORI, AfxLoadSourceString(_T("Contatori"), kSource));
	return TRUE;
}

void Kvz_RiclassRigheDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CDeRiclassificazioniDoc*>(GetDocument());
	AddLink(IDC_RCL_RIGHE, _T("Righe riclassificazioni"), RUNTIME_CLASS(Kvz_RiclassificRigheBodyEdit), pDoc->GetDBTRighe());
}

BOOL Kvz_RiclassRigheDlg::OnPrepareAuxData()
{
	static_cast<Kvz_CDeRiclassificazioniDoc*>(GetDocument())->IntitolaColonneFormula();
	return TRUE;
}

void Kvz_AltriDatiDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CDeRiclassificazioniDoc*>(GetDocument());
	Kvz_TRiclassificazioneTesta* pTesta = pDoc->GetTesta();
	AddLink(IDC_RCL_DATAINIZIO, _T("DataInizio"), RUNTIME_CLASS(CDateEdit), &pTesta->f_DataInizio);
	AddLink(IDC_RCL_DATAFINE, _T("DataFine"), RUNTIME_CLASS(CDateEdit), &pTesta->f_DataFine);
	SetLabels({{_T("DataInizio"), _T("Data inizio")}, {_T("DataFine"), _T("Data fine")}});
	AddLink(IDC_RCL_COPIA_ESERC, _T("RCL_COPIA_ESERC"), RUNTIME_CLASS(CIntEdit), &pDoc->RCL_COPIA_ESERC);
	SetLabels({{_T("RCL_COPIA_ESERC"), _T("Copia dall'esercizio")}});
	pDoc->RCL_COPIA_ESERC.SetFieldRule(FieldRule::AnYear());
	AddLink(IDC_RCL_COPIA_DA, _T("RCL_COPIA_DA"), RUNTIME_CLASS(CStrEdit), &pDoc->RCL_COPIA_DA, pDoc->m_pHKLCopiaDa);
	SetLabels({{_T("RCL_COPIA_DA"), _T("Copia dal modello")}});
	AddLink(IDC_RCL_ANCHE_FORMULE, _T("RCL_ANCHE_FORMULE"), RUNTIME_CLASS(CBoolButton), &pDoc->RCL_ANCHE_FORMULE);
	SetLabels({{_T("RCL_ANCHE_FORMULE"), _T("Anche le formule")}});
	AddButton(IDC_RCL_COPIA, _T("RCL_COPIA"));
	SetLabels({{_T("RCL_COPIA"), _T("Copia")}});
	auto* pFormula = static_cast<Kvz_CFormulaEdit*>(AddLink(IDC_RCL_FORMULA_PARAM, _T("FormulaCalcParametrico"),
															RUNTIME_CLASS(Kvz_CFormulaEdit), &pTesta->f_FormulaCalcParametrico));
	if (pFormula)
	{
		pFormula->SetPos(0);
		pFormula->SetLabel(_T("Formula calcolo parametrico"));
	}
	AddLink(IDC_RCL_RAGGRUPP, _T("Codici di raggruppamento"), RUNTIME_CLASS(Kvz_RaggruppBodyEdit),
			pDoc->GetMaster()->GetDBTSlave(_T("DBTRaggrupp")));
	AddLink(IDC_RCL_DESCRIZIONI, _T("Descrizioni colonne"), RUNTIME_CLASS(Kvz_DescrizioniBodyEdit),
			pDoc->GetDBTDescrizioni());
}

void Kvz_OperatoriStampeDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CDeRiclassificazioniDoc*>(GetDocument());
	AddLink(IDC_RCL_TUTTI_OPERATORI, _T("TuttiOperatori"), RUNTIME_CLASS(CBoolButton), &pDoc->GetTesta()->f_TuttiOperatori);
	SetLabels({{_T("TuttiOperatori"), _T("Tutti gli operatori")}});
	AddLink(IDC_RCL_OPERATORI, _T("Operatori stampe"), RUNTIME_CLASS(Kvz_OperatoriStampeBodyEdit),
			pDoc->GetMaster()->GetDBTSlave(_T("DBTOperatoriStampe")));
}

void Kvz_CDeRiclassificazioniView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CDeRiclassificazioniDoc*>(GetDocument());
	Kvz_TRiclassificazioneTesta* pTesta = pDoc->GetTesta();
	AddLink(IDC_RCL_ESERCIZIO, _T("Esercizio"), RUNTIME_CLASS(CIntEdit), &pTesta->f_Esercizio);
	pDoc->SetCtrlModello(AddLink(IDC_RCL_MODELLO, _T("ModelloRiclassific"), RUNTIME_CLASS(CStrEdit),
								 &pTesta->f_ModelloRiclassific, pDoc->m_pHKLJobs));
	AddLink(IDC_RCL_DESCRIZIONE, _T("Descrizione"), RUNTIME_CLASS(CStrEdit), &pTesta->f_Descrizione);
	AddLink(IDC_RCL_PRIORITA, _T("Priorita"), RUNTIME_CLASS(CIntEdit), &pTesta->f_Priorita);
	AddLink(IDC_RCL_TIPOMODELLO, _T("TipoModello"), RUNTIME_CLASS(CEnumCombo), &pTesta->f_TipoModello);
	// Linked under their columns' names, which --set still takes.
	SetLabels({{_T("ModelloRiclassific"), _T("Modello")},
			   {_T("Priorita"), _T("Priorità")},
			   {_T("TipoModello"), _T("Tipo modello")}});
	CTabManager* pTabs = AddTabManager(IDC_RCL_TABBER, _T("Riclassificazioni"));
	pTabs->AddDialog(RUNTIME_CLASS(Kvz_RiclassRigheDlg), 0, AfxLoadSourceString(_T("Righe"), kSource));
	pTabs->AddDialog(RUNTIME_CLASS(Kvz_AltriDatiDlg), 0, AfxLoadSourceString(_T("Altri dati"), kSource));
	pTabs->AddDialog(RUNTIME_CLASS(Kvz_OperatoriStampeDlg), 0, AfxLoadSourceString(_T("Operatori stampe"), kSource));
}
