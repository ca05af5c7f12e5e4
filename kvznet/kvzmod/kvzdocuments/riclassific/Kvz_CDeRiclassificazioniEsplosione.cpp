// The explosion of a model row's formula: its operands, each base-plan symbol's accounts and
// cost centres or jobs valued for a month and from January to it from the very rows the formula
// engine values the symbol from, printed by the report "KvzNet.KvzMod.EsplosFormula_Excel",
// which reads them back through two callbacks.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdocuments/formule/EsplodiFormulaDescr.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniDoc.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CParsedCtrl.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvrendoviewer/CRendoDoc.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvrendoviewer/CRendoInfo.h"

namespace {
const char* const kSource = "Kvz_CDeRiclassificazioniDoc";
const char* const kReportEsplosione = "KvzNet.KvzMod.EsplosFormula_Excel";

enum : UINT
{
	IDD_PARAM_ESPOS_FORMULA = 54190,
	IDC_ESPOS_ESERCIZIO,
	IDC_ESPOS_MESE,
	IDC_ESPOS_PRINCIPALE,
	IDC_ESPOS_COLONNA_SI,
	IDC_ESPOS_COLONNA,
	IDC_ESPOS_SALDO,
	IDC_ESPOS_RATEO,
	IDC_ESPOS_ASSESTATO,
};

}  // namespace

// ---- the dialog --------------------------------------------------------------------------------

Kvz_ParamEsposFormulaDlg::Kvz_ParamEsposFormulaDlg(Kvz_CDeRiclassificazioniDoc* pDoc)
	: CParsedDialog(IDD_PARAM_ESPOS_FORMULA, pDoc, AfxLoadSourceString(_T("Parametri per esplosione formula"), kSource)),
	  m_pDoc(pDoc)
{
}

void Kvz_ParamEsposFormulaDlg::BuildDataControlLinks()
{
	AddLink(IDC_ESPOS_ESERCIZIO, _T("Esercizio:"), RUNTIME_CLASS(CIntEdit), &m_Esercizio);
	m_Esercizio.SetFieldRule(FieldRule::AnYear());
	AddLink(IDC_ESPOS_MESE, _T("Mese:"), RUNTIME_CLASS(CIntEdit), &m_Mese);
	AddRadio(IDC_ESPOS_PRINCIPALE, _T("Principale"), &m_bPrincipale, 1);
	AddRadio(IDC_ESPOS_COLONNA_SI, _T("Colonna numero:"), &m_bColonna, 1);
	AddLink(IDC_ESPOS_COLONNA, _T("Colonna"), RUNTIME_CLASS(CIntEdit), &m_Colonna);
	AddRadio(IDC_ESPOS_SALDO, _T("Saldo"), &m_bSaldo, 2);
	AddRadio(IDC_ESPOS_RATEO, _T("Rateo"), &m_bRateo, 2);
	AddRadio(IDC_ESPOS_ASSESTATO, _T("Totale assestato"), &m_bAssestato, 2);
}

BOOL Kvz_ParamEsposFormulaDlg::OnInitDialog()
{
	if (!CParsedDialog::OnInitDialog())
		return FALSE;
	m_Esercizio = m_pDoc->m_EsercizioEsplosione;
	m_Mese = m_pDoc->m_MeseEsplosione;
	m_Colonna = m_pDoc->m_ColonnaEsplosione;
	m_bSaldo = FALSE;
	m_bRateo = FALSE;
	m_bAssestato = TRUE;
	m_bPrincipale = m_Colonna < 1;
	m_bColonna = m_Colonna > 0;
	CenterWindow();
	return TRUE;
}

void Kvz_ParamEsposFormulaDlg::OnOK()
{
	// The explosion is of one month of a real year: anything else would head a report with it.
	const int nAnno = m_Esercizio.GetValue(), nMese = m_Mese.GetValue();
	CString strErrore;
	if (nAnno < 1900 || nAnno > 9999)
		strErrore = CString::Formatted(AfxLoadSourceString(_T("Esercizio: l'anno %d non è valido (da 1900 a 9999)."),
														   kSource),
									   nAnno);
	else if (nMese < 1 || nMese > 12)
		strErrore = CString::Formatted(AfxLoadSourceString(_T("Mese: %d è fuori dall'intervallo da 1 a 12."), kSource),
									   nMese);
	if (!strErrore.IsEmpty())
	{
		m_bValoriRifiutati = true;
		AfxMessageBox(strErrore, MB_OK | MB_ICONERROR);
		return;
	}
	m_pDoc->m_EsercizioEsplosione = m_Esercizio;
	m_pDoc->m_MeseEsplosione = m_Mese;
	m_pDoc->m_ColonnaEsplosione = m_bPrincipale ? DataInt(0) : m_Colonna;
	m_pDoc->m_bEsplosioneSaldo = m_bSaldo ? TRUE : FALSE;
	m_pDoc->m_bEsplosioneRateo = m_bRateo ? TRUE : FALSE;
	m_pDoc->m_bEsplosioneAssestato = m_bAssestato ? TRUE : FALSE;
	CParsedDialog::OnOK();
}

// ---- the command -------------------------------------------------------------------------------

void Kvz_CDeRiclassificazioniDoc::OnEsplodiFormula()
{
	Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRigaCorrente();
	if (!pRiga)
		return;
	m_EsercizioEsplosione = GetTesta()->f_Esercizio;
	Kvz_ParamEsposFormulaDlg dlg(this);
	if (dlg.DoModal() != IDOK)
	{
		// A value the dialog refused: nothing exploded, and the command says so.
		if (dlg.m_bValoriRifiutati)
			SetActionRefused();
		return;
	}

	BeginWaitCursor();
	m_RigheEsplosione.clear();
	m_FormulaEsplosa.Clear();
	const int colonna = m_ColonnaEsplosione.GetValue();
	// A column past the ten further formulas explodes nothing.
	if (colonna >= 0 && colonna <= 10)
	{
		CString formula = Kvz_DBTRiclassificRighe::Formula(pRiga, colonna).GetString();
		formula.Trim();
		m_FormulaEsplosa = formula;
	}
	if (m_FormulaEsplosa.IsEmpty())
	{
		EndWaitCursor();
		AfxMessageBox(CString::Formatted(AfxLoadSourceString("Nessuna formula da esplodere nella colonna %d del codice %s.",
															 kSource),
										 colonna, pRiga->f_CodRiclassificato.GetString().GetString()));
		SetActionRefused();
		return;
	}
	GetMessages()->Clear();
	CStringArray righe;
	Kvz_EsplodiFormulaDescr esplosione(GetMessages(), &righe);
	esplosione.AttachDefault(m_EsercizioEsplosione, m_MeseEsplosione, GetTesta()->f_ModelloRiclassific,
							 DataEnum(E_KVZ_TIPODATOPBASE, 0), pRiga->f_TipoRiga);
	esplosione.AttachFormula(m_FormulaEsplosa.GetString());
	const BOOL bOk = esplosione.Eval();
	if (bOk)
		ValutaEsplosione(esplosione.GetFlat());
	EndWaitCursor();
	GetMessages()->Show();
	// A formula that cannot be exploded (a name no longer known) prints nothing: no success.
	if (!bOk)
	{
		SetActionRefused();
		return;
	}

	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	if (!pCmd)
		return;
	auto pInfo = std::make_unique<CRendoInfo>();
	pInfo->SetNamespace(CPLVNamespace(kReportEsplosione));
	pInfo->AddReport(CPLVNamespace(kReportEsplosione));
	pInfo->AddParam(_T("w_EsercizioInput"), GetTesta()->f_Esercizio);
	pInfo->AddParam(_T("w_ModelloInput"), GetTesta()->f_ModelloRiclassific);
	pInfo->AddParam(_T("w_CodRcl"), pRiga->f_CodRiclassificato);
	pInfo->AddParam(_T("w_DescrizioneModello"), pRiga->f_Descrizione);
	pInfo->AddParam(_T("w_FormulaInput"), m_FormulaEsplosa);
	pInfo->AddParam(_T("w_MeseEsplos"), m_MeseEsplosione);
	pInfo->AddParam(_T("w_ColonnaEsplos"), m_ColonnaEsplosione);
	pInfo->AddParam(_T("w_DescrizioneValore"), DataStr(m_bEsplosioneAssestato ? "Totale assestato"
													   : m_bEsplosioneSaldo   ? "Saldo"
																			  : "Rateo"));
	// The result the explosion explains: the run's of the kind exploded, else the run's of each
	// symbol's own choice where it is the same figure (none of these symbols).
	pInfo->AddParam(_T("w_TipoDatoEsplos"), DataInt(ModoEsplosione()));
	pInfo->AddParam(_T("w_SimboliAltroDato"), DataStr(m_SimboliAltroDato));
	// Named by model, year, code and the months its progressive covers, as the prints are.
	pInfo->m_strFileName = CString::Formatted(
		"%s_%d_%s_01-%02d", GetTesta()->f_ModelloRiclassific.GetString().GetString(), GetTesta()->f_Esercizio.GetValue(),
		pRiga->f_CodRiclassificato.GetString().GetString(), m_MeseEsplosione.GetValue());
	if (CRendoDoc* pReport = pCmd->RunReport(pInfo.release(), this))
		pCmd->ReleaseReport(pReport);
}

namespace {
// A code read as its model's run by grouping stored it: its figure of the month and from January.
Kvz_RigaEsplosione::Dettaglio RigaScritta(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aModello,
										  const Kvz_FormulaFlatElem& e, WORD modo, int mese)
{
	Kvz_RigaEsplosione::Dettaglio d;
	d.Testi[1] = e.m_CodiceScritto;
	d.Testi[2] = DataStr(CString("Valore memorizzato dall'elaborazione"));
	Kvz_TRiclassificato rec;
	DataObj* pCampo = rec.GetDataObjFromColumnName(e.m_ColonnaScritta);
	if (!pCampo)
		return d;
	// The run of the kind exploded when one was made, else the usual run's.
	std::map<long, std::pair<double, double>> perTipo;  // by data kind: month, from January
	try
	{
		SqlTable t(&rec, pSession);
		t.Open(FALSE);
		t.Select(rec.f_Mese);
		t.Select(rec.f_TipoDatoPianoBase);
		t.Select(*pCampo);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_ModelloRiclassific);
		t.AddFilterColumn(rec.f_ModelloRiclassific);
		t.AddParam("p3", rec.f_CodRiclassificato);
		t.AddFilterColumn(rec.f_CodRiclassificato);
		t.SetParamValue("p1", aEsercizio);
		t.SetParamValue("p2", aModello);
		t.SetParamValue("p3", e.m_CodiceScritto);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			const double v = static_cast<const DataMon*>(pCampo)->GetValue();
			auto& [nelMese, progressivo] = perTipo[static_cast<long>(rec.f_TipoDatoPianoBase.GetItemValue())];
			if (rec.f_Mese.GetValue() == mese)
				nelMese += v;
			if (rec.f_Mese.GetValue() <= mese)
				progressivo += v;
		}
		t.Close();
	}
	catch (const SqlException& ex)
	{
		ex.ShowError();
	}
	auto it = perTipo.find(modo);
	if (it == perTipo.end())
		it = perTipo.find(0);
	const auto [nelMese, progressivo] = it == perTipo.end() ? std::pair<double, double>() : it->second;
	d.Importi[0] = nelMese;
	d.Importi[1] = progressivo;
	return d;
}
}  // namespace

namespace {
// The detail lines of a base-plan symbol's row, and the lines each group of rows goes to: a
// list's entries that take it, or its account.
void RigheDettaglio(const Kvz_FormulaFlatElem& e, const Kvz_TSimboliPianoBase& def, bool bElenco,
					std::vector<Kvz_RigaEsplosione::Dettaglio>& dettagli, std::multimap<CString, size_t>& perChiave)
{
	for (int k = 0; k < e.m_Dettagli.GetSize(); ++k)
	{
		const Kvz_FormulaFlatElem& d = *e.m_Dettagli.GetElem(k);
		Kvz_RigaEsplosione::Dettaglio r;
		const CString segno = d.m_Segno.IsEmpty() ? CString() : d.m_Segno.FormatData();
		const bool bCentro = d.m_Tipo.GetItemValue() == 5;
		if (d.m_Conto.IsEmpty())
		{
			r.Testi[bCentro ? 4 : 1] = d.m_Testo;
			r.Testi[bCentro ? 5 : 2] = d.m_Descrizione;
			r.Testi[bCentro ? 3 : 0] = segno;
		}
		else
		{
			r.Testi[1] = d.m_Conto;
			r.Testi[2] = d.m_DescrConto;
			r.Testi[3] = r.Testi[0] = segno;
			r.Testi[4] = d.m_Testo;
			r.Testi[5] = d.m_Descrizione;
		}
		dettagli.push_back(r);
		if (bElenco && d.m_bVoce)
			perChiave.emplace(Kvz_New_MngFormula::ChiaveVoce(def, d.m_VoceConto.GetString(), d.m_VoceCentro.GetString(),
															 d.m_VoceTipoCentro.GetValue()),
							  dettagli.size() - 1);
		else if (!bElenco)
			perChiave.emplace(Kvz_New_MngFormula::ChiaveTesto(d.m_Testo.GetString()), dettagli.size() - 1);
	}
}

// Each line's month and its months from January, as the engine reads them.
void ImportiDelleRighe(std::vector<Kvz_RigaEsplosione::Dettaglio>& dettagli, std::vector<std::array<double, 12>>& valori,
					   const std::array<bool, 12>& mesiLetti, bool bUnMese, int mese)
{
	// As the engine: a symbol of one month is that month in every month; otherwise a month
	// without rows is 0.
	const auto primo = std::find(mesiLetti.begin(), mesiLetti.end(), true);
	const bool bRiempi = bUnMese && primo != mesiLetti.end();
	for (size_t k = 0; k < dettagli.size(); ++k)
	{
		std::array<double, 12>& v = valori[k];
		if (bRiempi)
		{
			const double x = v[static_cast<size_t>(primo - mesiLetti.begin())];
			for (size_t m = 0; m < 12; ++m)
				if (!mesiLetti[m])
					v[m] = x;
		}
		double progr = 0;
		for (int m = 0; m < mese; ++m)
			progr += v[static_cast<size_t>(m)];
		dettagli[k].Importi[0] = v[static_cast<size_t>(mese - 1)];
		dettagli[k].Importi[1] = progr;
	}
}

// The symbol's own figure as the run reads it, of the month and from January.
void FiguraDelSimbolo(Kvz_New_MngFormula& figura, const Kvz_FormulaFlatElem& e, int mese, Kvz_RigaEsplosione& r)
{
	// The symbol's own figure as the run reads it: a month operator takes other months than
	// the one its lines show, an average, maximum or count is no sum of its accounts.
	const CString nome = "_" + e.m_Testo.GetString();
	if (e.m_bFormulaBudget)
		figura.AttachFormulaBudget(nome, e.m_TipoBudget);
	else
		figura.AttachFormula(nome);
	if (figura.Eval())
	{
		r.bFigura = true;
		r.Figura[0] = figura.GetResult(mese - 1).GetValue();
		r.Figura[1] = 0;
		for (int m = 0; m < mese; ++m)
			r.Figura[1] += figura.GetResult(m).GetValue();
	}
}

}  // namespace

void Kvz_CDeRiclassificazioniDoc::ValutaEsplosione(const Kvz_FormulaFlat& flat)
{
	const int mese = std::clamp(m_MeseEsplosione.GetValue(), 1, 12);
	Kvz_TRSimboliPianoBase simboli(this);
	simboli.SetSqlSession(GetReadOnlySqlSession());
	const DataStr modello = GetTesta()->f_ModelloRiclassific;
	const WORD modo = ModoEsplosione();
	// Whose symbol an element is: the explosion's model and year unless a followed code names another's.
	auto ModelloDi = [&](const Kvz_FormulaFlatElem& e) { return e.m_ModelloSimbolo.IsEmpty() ? modello : e.m_ModelloSimbolo; };
	auto EsercizioDi = [&](const Kvz_FormulaFlatElem& e) {
		return e.m_ModelloSimbolo.IsEmpty() ? m_EsercizioEsplosione.GetValue() : e.m_EsercizioSimbolo.GetValue();
	};
	m_SimboliAltroDato.Empty();
	std::set<CString> altroDato;
	// A run of each symbol's own choice: what it takes of each symbol, to compare.
	Kvz_New_MngFormula sceltaPropria(GetMessages());
	sceltaPropria.AttachDefault(m_EsercizioEsplosione, DataInt(1), DataInt(mese), modello,
								DataEnum(E_KVZ_TIPODATOPBASE, 0), DataEnum());

	// The engine that values the formula reads each symbol's rows, so the accounts are those it
	// sums: one engine per model whose symbols are met (a code followed into another model's
	// formula names that model's) and per budget (none, A, B, C).
	std::map<std::tuple<int, CString, long>, std::unique_ptr<Kvz_New_MngFormula>> motori;
	auto motore = [&](const Kvz_FormulaFlatElem& e) -> Kvz_New_MngFormula& {
		auto& p = motori[{EsercizioDi(e), ModelloDi(e).GetString(), e.m_bFormulaBudget ? 1 + e.m_TipoBudget.GetItemValue() : 0}];
		if (!p)
		{
			p = std::make_unique<Kvz_New_MngFormula>(GetMessages());
			p->AttachDefault(DataInt(EsercizioDi(e)), DataInt(1), DataInt(mese), ModelloDi(e),
							 DataEnum(E_KVZ_TIPODATOPBASE, modo), DataEnum());
			if (e.m_bFormulaBudget)
				p->AttachFormulaBudget(CString(), e.m_TipoBudget);
		}
		return *p;
	};

	for (int i = 0; i < flat.GetSize(); ++i)
	{
		const Kvz_FormulaFlatElem& e = *flat.GetElem(i);
		Kvz_RigaEsplosione riga;
		riga.Titolo = e.m_bTesto;
		riga.Testo = e.m_Testo;
		riga.TipoSimbolo = e.m_Tipo;
		riga.Descrizione = e.m_Descrizione;
		riga.Livello = e.m_Livello;
		m_RigheEsplosione.push_back(riga);
		// Without extra-accounting amounts such a symbol is left out, where a run of each symbol's
		// own choice counts it.
		if (!e.m_bTesto && e.m_Tipo.GetItemValue() == 1 && modo == 1)
			altroDato.insert(e.m_Testo.GetString());
		if (!e.m_bTesto && !e.m_ColonnaScritta.IsEmpty())
		{
			m_RigheEsplosione.back().Dettagli.push_back(
				RigaScritta(GetReadOnlySqlSession(), m_EsercizioEsplosione, modello, e, modo, mese));
			continue;
		}
		if (e.m_bTesto || e.m_Tipo.GetItemValue() != 0 ||
			simboli.FindRecord(DataInt(EsercizioDi(e)), e.m_Testo, ModelloDi(e)) != TableReader::FOUND)
			continue;
		const Kvz_TSimboliPianoBase def = *simboli.GetRecord();
		const bool bElenco = def.f_TipoOpeConto.GetItemValue() == 8;
		auto& dettagli = m_RigheEsplosione.back().Dettagli;
		// The lines a group of rows goes to: a list's entries that take it, or its account.
		std::multimap<CString, size_t> perChiave;
		RigheDettaglio(e, def, bElenco, dettagli, perChiave);
		// Another company's rows are not this database's: its symbol is listed without lines, so
		// that no 0 stands where its figure would.
		if (e.m_bAziendaEsterna)
		{
			dettagli.clear();
			continue;
		}

		std::vector<std::array<double, 12>> valori(dettagli.size());
		std::array<bool, 12> mesiLetti{};
		bool bUnMese = false;
		// What each row gives, to compare with a run of each symbol's own choice.
		std::map<CString, double> perRiga;
		auto chiaveRiga = [](const Kvz_New_MngFormula::RigaPianoBase& r) {
			return CString::Formatted("%s\x1f%s\x1f%lld\x1f%d", r.conto.GetString(), r.centro.GetString(), r.tipoCentro,
									  r.mese);
		};
		// Rows of one account and centre mostly come one after the other (a month each): their
		// lines are looked up once.
		bool bUltima = false;
		Kvz_New_MngFormula::RigaPianoBase ultima;
		std::multimap<CString, size_t>::iterator da, a;
		motore(e).LeggiRighePianoBase(
			def,
			[&](const Kvz_New_MngFormula::RigaPianoBase& r) {
				if (r.mese < 1 || r.mese > 12)
					return;
				if (r.mese <= mese)
					perRiga[chiaveRiga(r)] += r.valore;
				if (!bUltima || r.tipoCentro != ultima.tipoCentro || r.conto != ultima.conto || r.centro != ultima.centro)
				{
					const CString chiave = bElenco ? Kvz_New_MngFormula::ChiaveRiga(def, r)
												   : Kvz_New_MngFormula::ChiaveTesto(r.conto);
					std::tie(da, a) = perChiave.equal_range(chiave);
					if (da == a && !bElenco)
					{
						// An account of the rows that the register lacks still gets its line.
						Kvz_RigaEsplosione::Dettaglio nuovo;
						nuovo.Testi[1] = r.conto;
						dettagli.push_back(nuovo);
						valori.emplace_back();
						da = perChiave.emplace(chiave, dettagli.size() - 1);
						a = std::next(da);
					}
					ultima = r;
					bUltima = true;
				}
				if (da == a)
					return;  // taken by no entry of the list
				mesiLetti[static_cast<size_t>(r.mese - 1)] = true;
				for (auto it = da; it != a; ++it)
					valori[it->second][static_cast<size_t>(r.mese - 1)] += r.valore;
			},
			bUnMese);
		// The amounts its own choice takes from the same rows, up to the month (a budget's amount
		// is the same whatever the kind).
		if (!e.m_bFormulaBudget && !def.f_SelBudget && sceltaPropria.SceltaImporto(def) != motore(e).SceltaImporto(def))
		{
			bool bUnMeseProprio = false;
			sceltaPropria.LeggiRighePianoBase(
				def,
				[&](const Kvz_New_MngFormula::RigaPianoBase& r) {
					if (r.mese >= 1 && r.mese <= mese)
						perRiga[chiaveRiga(r)] -= r.valore;
				},
				bUnMeseProprio);
			if (std::any_of(perRiga.begin(), perRiga.end(),
							[](const auto& x) { return std::fabs(x.second) >= GetMonEpsilon(); }))
				altroDato.insert(e.m_Testo.GetString());
		}
		ImportiDelleRighe(dettagli, valori, mesiLetti, bUnMese, mese);
		FiguraDelSimbolo(motore(e), e, mese, m_RigheEsplosione.back());
	}
	for (const CString& nome : altroDato)
		m_SimboliAltroDato += (m_SimboliAltroDato.IsEmpty() ? "" : ", ") + nome;
}

WORD Kvz_CDeRiclassificazioniDoc::ModoEsplosione() const
{
	// The engine's modes of the dialog's kinds: balance (without extra-accounting amounts),
	// accrual, adjusted value.
	return m_bEsplosioneSaldo ? 1 : m_bEsplosioneRateo ? 2 : 3;
}
