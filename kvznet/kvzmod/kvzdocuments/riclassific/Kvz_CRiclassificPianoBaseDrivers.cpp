// The cost-driver phases of the reclassification run: the shares of a previous run reset, each
// active driver measured in its target models (with increments), its cost lines spread over
// them and written into their results, then the rows of kind 9 of every target recomputed.
// Target models may be in another company's database; each such database is opened once per
// run and closed when the phases end.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversCosti.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversIncrementi.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversModelli.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversScritti.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAziende.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CRiclassificPianoBaseDoc.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CopiaSimboli.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/CodiciDriver.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/MisuraDriver.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/RiclassificatoChiave.h"
#include "platform/plvoledb/SqlException.h"

namespace {
using kvzdocuments::CercaChiave;
using kvzdocuments::FiltroChiave;

const DWORD kTipoRigaFaseSuccessiva = DataEnum(E_KVZ_TIPORIGA, 9).GetValue();
// The company under which a company records the shares another company's drivers wrote there.
const char* const kDittaAltra = "@";

std::string Chiave(const DataStr& s)
{
	CString u = s.GetString();
	u.Trim();
	u.MakeUpper();
	return u.str();
}

// A kind as the record's column holds it: an enumeration here, its plain value elsewhere.
DataEnum Come(const DataEnum&, DWORD nValore)
{
	return DataEnum(nValore);
}
DataLng Come(const DataLng&, DWORD nValore)
{
	return DataLng(static_cast<long>(nValore));
}
DWORD Grezzo(const DataEnum& e)
{
	return e.GetValue();
}
DWORD Grezzo(const DataLng& l)
{
	return static_cast<DWORD>(l.GetValue());
}

// The model rows of a year and model, by code.
template <class Rec, class Righe>
void CaricaRigheModello(Rec& rec, SqlSession* pSessione, CObject* pDoc, const DataInt& aEsercizio,
						const DataStr& aModello, Righe& righe)
{
	SqlTable t(&rec, pSessione, pDoc);
	t.Open(FALSE);
	t.SelectAll();
	kvz_formula::FiltraAnnoModello(t, rec, aEsercizio, aModello);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
	{
		auto& riga = righe[Chiave(rec.f_CodRiclassificato)];
		riga.nPosizione = rec.f_Posizione.GetValue();
		riga.strDescrizione = rec.f_Descrizione.GetString();
		riga.nTipoRiga = Grezzo(rec.f_TipoRiga);
		riga.strDividendo = rec.f_Dividendo.GetString();
	}
	t.Close();
}

// The rows of kind 9 of a target model, by position.
template <class Rec, class Fn>
void PerOgniRigaFaseSuccessiva(Rec& rec, SqlSession* pSessione, CObject* pDoc, const TKvzDriversModelli& target,
							   Fn riga)
{
	SqlTable t(&rec, pSessione, pDoc);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_ModelloRiclassific);
	t.AddFilterColumn(rec.f_ModelloRiclassific);
	t.AddParam("p15", rec.f_TipoRiga);
	t.AddFilterColumn(rec.f_TipoRiga);
	t.AddSortColumn(rec.f_Posizione);
	t.SetParamValue("p1", target.f_EsercizioRiclassific);
	t.SetParamValue("p2", target.f_ModelloRiclassific);
	t.SetParamValue("p15", Come(rec.f_TipoRiga, kTipoRigaFaseSuccessiva));
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		riga();
	t.Close();
}

// The value of one result row (0 when there is none).
template <class Rec>
double LeggiValore(Rec& rec, SqlSession* pSessione, CObject* pDoc, const DataInt& aEsercizio, const DataStr& aModello,
				   DWORD nTipoDato, const DataStr& aCodice, int nMese)
{
	SqlTable t(&rec, pSessione, pDoc);
	t.Open(FALSE);
	FiltroChiave(t, rec);
	CercaChiave(t, aEsercizio, aModello, Come(rec.f_TipoDatoPianoBase, nTipoDato), aCodice, nMese);
	const double dValore = t.IsEOF() ? 0.0 : rec.f_Valore.GetValue();
	t.Close();
	return dValore;
}
}  // namespace

// ---- another company's database ----------------------------------------------------------------

BOOL Kvz_CRiclassificPianoBaseDoc::IsDittaCorrente(const DataStr& aDitta)
{
	const std::string s = Chiave(aDitta);
	return s.empty() || s == ".";
}

BOOL Kvz_CRiclassificPianoBaseDoc::ConnectDB()
{
	m_pConnInUso = nullptr;
	if (IsDittaCorrente(m_CodiceDitta))
	{
		m_pConnInUso = GetSqlConnection();
		return m_pConnInUso != nullptr;
	}
	const std::string chiave = Chiave(m_CodiceDitta);
	if (auto it = m_ConnessioniDitte.find(chiave); it != m_ConnessioniDitte.end())
	{
		m_pConnInUso = it->second;
		return m_pConnInUso != nullptr;
	}
	const CString strDitta = m_CodiceDitta.GetString();
	CString strErrore;
	CString strMotivo;
	SqlConnection* pConn = nullptr;
	try
	{
		Kvz_TRAziende aziende(this);
		if (aziende.FindRecord(m_CodiceDitta) != TableReader::FOUND)
			strErrore = CString::Formatted("Azienda %s non censita.", strDitta.GetString());
		else
		{
			const Kvz_TAziende& r = *aziende.GetRecord();
			const CString stringa =
				Kvz_New_External::StringaConnessione(r.f_Server.GetString(), r.f_DataSource.GetString(),
													 r.f_UserID.GetString(), r.f_Password.GetString(), 60);
			pConn = AfxGetOleDbMng()->MakeNewConnection(stringa, 0, 0, 0, _T(""), nullptr);
			if (!pConn)
				strMotivo = AfxGetOleDbMng()->GetLastError();  // the password left out
		}
	}
	catch (const CException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf(CException::GetThisClass()), "Kvz_CRiclassificPianoBaseDoc::ConnectDB",
							 "Kvz_CRiclassificPianoBaseDoc");
		pConn = nullptr;
	}
	if (!pConn && strErrore.IsEmpty())
		strErrore = CString::Formatted("Connessione al database esterno %s fallita.", strDitta.GetString());
	// What the phases write there stays only if the run keeps its own work: one transaction
	// there for the run, ended with the run's.
	if (pConn && pConn != GetSqlConnection())
	{
		try
		{
			pConn->BeginTransaction();
		}
		catch (const SqlException& e)
		{
			AfxGetOleDbMng()->CloseConnection(pConn);
			pConn = nullptr;
			strErrore = CString::Formatted("Connessione al database esterno %s fallita.", strDitta.GetString());
			strMotivo = e.GetMessage();
		}
	}
	// Said once per run: the company's steps are skipped, nothing goes elsewhere instead.
	m_ConnessioniDitte[chiave] = pConn;
	if (!pConn)
	{
		m_bDittaMancata = TRUE;
		SetError(strErrore);
		if (!strMotivo.IsEmpty())
			SetError(strMotivo);
	}
	m_pConnInUso = pConn;
	return pConn != nullptr;
}

BOOL Kvz_CRiclassificPianoBaseDoc::ChiudiConnessioniEsterne(BOOL bConferma)
{
	BOOL bConfermate = TRUE;
	m_pConnInUso = nullptr;
	for (auto& [ditta, pConn] : m_ConnessioniDitte)
		if (pConn)
		{
			if (pConn != GetSqlConnection() && pConn->IsInTransaction())
			{
				try
				{
					if (bConferma)
						pConn->CommitTransaction();
					else
						pConn->RollbackTransaction();
				}
				catch (const SqlException& e)
				{
					ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::ChiudiConnessioniEsterne");
					bConfermate = FALSE;
				}
			}
			AfxGetOleDbMng()->CloseConnection(pConn);
		}
	m_ConnessioniDitte.clear();
	m_CacheRigheModello.clear();
	return bConfermate;
}

SqlSession* Kvz_CRiclassificPianoBaseDoc::SessioneLettura()
{
	return m_pConnInUso == GetSqlConnection() ? GetReadOnlySqlSession() : m_pConnInUso->GetDefaultSqlSession();
}

SqlSession* Kvz_CRiclassificPianoBaseDoc::SessioneScrittura()
{
	return m_pConnInUso == GetSqlConnection() ? GetUpdatableSqlSession() : m_pConnInUso->GetDefaultSqlSession();
}

// ---- model rows and dividends -------------------------------------------------------------------

const Kvz_CRiclassificPianoBaseDoc::RigaModelloDriver* Kvz_CRiclassificPianoBaseDoc::CercaRigaModello(
	const DataStr& aDitta, const DataInt& aEsercizio, const DataStr& aModello, const DataStr& aCodice)
{
	const BOOL bCorrente = IsDittaCorrente(aDitta);
	const auto chiave = std::make_tuple(bCorrente ? std::string() : Chiave(aDitta), aEsercizio.GetValue(), Chiave(aModello));
	auto it = m_CacheRigheModello.find(chiave);
	if (it == m_CacheRigheModello.end())
	{
		RigheModello righe;
		if (bCorrente)
		{
			Kvz_TRiclassificazioneRighe rec;
			CaricaRigheModello(rec, GetReadOnlySqlSession(), this, aEsercizio, aModello, righe);
		}
		else
		{
			m_CodiceDitta = aDitta;
			if (!ConnectDB())
				return nullptr;
			Kvz_TModRiclassRighe_Ext rec(m_pConnInUso);
			CaricaRigheModello(rec, SessioneLettura(), this, aEsercizio, aModello, righe);
		}
		it = m_CacheRigheModello.emplace(chiave, std::move(righe)).first;
	}
	auto riga = it->second.find(Chiave(aCodice));
	return riga == it->second.end() ? nullptr : &riga->second;
}

DataInt Kvz_CRiclassificPianoBaseDoc::LeggiRigaModello(const DataInt& aEsercizio, const DataStr& aModello,
													   const DataStr& aCodice)
{
	const RigaModelloDriver* pRiga = CercaRigaModello(DataStr(), aEsercizio, aModello, aCodice);
	if (!pRiga)
	{
		m_DescrizioneRigaCorrente.Clear();
		return DataInt(0);
	}
	m_DescrizioneRigaCorrente = pRiga->strDescrizione;
	m_TipoRigaCorrente = DataEnum(pRiga->nTipoRiga);
	return DataInt(pRiga->nPosizione);
}

DataInt Kvz_CRiclassificPianoBaseDoc::LeggiRigaModello_Ext(const DataInt& aEsercizio, const DataStr& aDitta,
														   const DataStr& aModello, const DataStr& aCodice)
{
	m_CodiceDitta = aDitta;
	const RigaModelloDriver* pRiga = CercaRigaModello(aDitta, aEsercizio, aModello, aCodice);
	if (!pRiga)
	{
		m_DescrizioneRigaCorrente.Clear();
		return DataInt(0);
	}
	m_DescrizioneRigaCorrente = pRiga->strDescrizione;
	m_nTipoRigaCorrente = static_cast<long>(pRiga->nTipoRiga);
	return DataInt(pRiga->nPosizione);
}

double Kvz_CRiclassificPianoBaseDoc::ValoreDividendo(const DataStr& aDitta, const DataInt& aEsercizio,
													 const DataStr& aModello, const DataStr& aCodice, int nMese)
{
	const RigaModelloDriver* pRiga = CercaRigaModello(aDitta, aEsercizio, aModello, aCodice);
	if (!pRiga || pRiga->strDividendo.IsEmpty())
		return 0.0;
	const DataStr dividendo(pRiga->strDividendo);
	// The run's data kind only: with several kinds stored, another kind's value is not this one.
	if (IsDittaCorrente(aDitta))
	{
		Kvz_TRiclassificato rec;
		return LeggiValore(rec, GetReadOnlySqlSession(), this, aEsercizio, aModello, m_TipoDato.GetValue(), dividendo,
						   nMese);
	}
	m_CodiceDitta = aDitta;
	if (!ConnectDB())
		return 0.0;
	Kvz_TRiclassificato_Ext rec(m_pConnInUso);
	return LeggiValore(rec, SessioneLettura(), this, aEsercizio, aModello, m_TipoDato.GetValue(), dividendo, nMese);
}

DataMon Kvz_CRiclassificPianoBaseDoc::LeggiValoreDividendo(const DataInt& aEsercizio, const DataStr& aModello,
														   const DataStr& aCodice, const DataInt& aMese)
{
	return DataMon(ValoreDividendo(DataStr(), aEsercizio, aModello, aCodice, aMese.GetValue()));
}

DataMon Kvz_CRiclassificPianoBaseDoc::LeggiValoreDividendo_Ext(const DataInt& aEsercizio, const DataStr& aDitta,
															   const DataStr& aModello, const DataStr& aCodice,
															   const DataInt& aMese)
{
	m_CodiceDitta = aDitta;
	return DataMon(ValoreDividendo(aDitta, aEsercizio, aModello, aCodice, aMese.GetValue()));
}

// ---- driver tables ------------------------------------------------------------------------------

// The target models of a driver (every driver's of the year for an empty code), in a fixed order.
std::vector<std::unique_ptr<TKvzDriversModelli>> Kvz_CRiclassificPianoBaseDoc::LeggiTarget(const DataStr& aDriver)
{
	std::vector<std::unique_ptr<TKvzDriversModelli>> target;
	TKvzDriversModelli rec;
	SqlTable t(&rec, GetReadOnlySqlSession(), this);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p10", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	if (!aDriver.IsEmpty())
	{
		t.AddParam("p11", rec.f_ModelloDrivers);
		t.AddFilterColumn(rec.f_ModelloDrivers);
	}
	t.AddSortColumn(rec.f_ModelloDrivers);
	t.AddSortColumn(rec.f_Ditta);
	t.AddSortColumn(rec.f_ModelloRiclassific);
	t.SetParamValue("p10", m_Esercizio);
	if (!aDriver.IsEmpty())
		t.SetParamValue("p11", aDriver);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
	{
		auto p = std::make_unique<TKvzDriversModelli>(FALSE);
		*p = rec;
		target.push_back(std::move(p));
	}
	t.Close();
	return target;
}

// Ordered by cost code: where several lines raise one target, the last of them is well defined.
// The driver's code is the stored one, so the reader's exact match takes all its lines.
std::vector<std::unique_ptr<TKvzDriversCosti>> Kvz_CRiclassificPianoBaseDoc::LeggiCosti(const DataStr& aDriver)
{
	return kvz_copia::LeggiDi<TKvzDriversCosti>(
		GetReadOnlySqlSession(), &TKvzDriversCosti::f_Esercizio, m_Esercizio, &TKvzDriversCosti::f_ModelloDrivers,
		aDriver, [](SqlTable& t, TKvzDriversCosti& rec) { t.AddSortColumn(rec.f_CodRiclassificCosto); });
}

// Writes back a target's measures and percentages.
void Kvz_CRiclassificPianoBaseDoc::AggiornaTarget(const TKvzDriversModelli& target)
{
	TKvzDriversModelli rec;
	SqlTable t(&rec, GetUpdatableSqlSession(), this);
	t.SetAutocommit(TRUE);
	t.Open(TRUE);
	t.SelectAll();
	t.AddParam("p10", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p11", rec.f_ModelloDrivers);
	t.AddFilterColumn(rec.f_ModelloDrivers);
	t.AddParam("p12", rec.f_Ditta);
	t.AddFilterColumn(rec.f_Ditta);
	t.AddParam("p2", rec.f_ModelloRiclassific);
	t.AddFilterColumn(rec.f_ModelloRiclassific);
	t.SetParamValue("p10", target.f_Esercizio);
	t.SetParamValue("p11", target.f_ModelloDrivers);
	t.SetParamValue("p12", target.f_Ditta);
	t.SetParamValue("p2", target.f_ModelloRiclassific);
	t.Query();
	if (!t.IsEOF())
	{
		t.Edit();
		for (int m = 0; m < 12; ++m)
		{
			rec.f_ValOrig[m] = target.f_ValOrig[m];
			rec.f_Val[m] = target.f_Val[m];
			rec.f_Perc[m] = target.f_Perc[m];
		}
		t.Update();
	}
	t.Close();
}

// ---- writing into the target models' results ----------------------------------------------------

template <class Rec>
void Kvz_CRiclassificPianoBaseDoc::ScriviCodiceIn(Rec& rec, SqlSession* pSessione, const TKvzDriversModelli& target,
												  const DataStr& aCodice, const double* pValori, int nDal, int nAl,
												  Scrittura modo)
{
	constexpr bool bEsterna = std::is_same_v<Rec, Kvz_TRiclassificato_Ext>;
	const auto tipoDato = Come(rec.f_TipoDatoPianoBase, m_TipoDato.GetValue());
	const DataInt& anno = target.f_EsercizioRiclassific;
	const DataStr& modello = target.f_ModelloRiclassific;
	// The months' rows by one query; their updates sent together (one round trip for many inside
	// a server's transaction), by the key as the record holds it.
	const std::map<int, double> mesi =
		kvzdocuments::LeggiMesi(rec, pSessione, this, anno, modello, tipoDato, aCodice, nDal, nAl);
	auto aggiorna = [&](int m, bool bTotale)
	{
		rec.f_Esercizio = anno;
		rec.f_ModelloRiclassific = modello;
		rec.f_TipoDatoPianoBase = tipoDato;
		rec.f_CodRiclassificato = aCodice;
		rec.f_Mese = m;
		if (bTotale)
			pSessione->SendSQL(kvzdocuments::AggiornaRiga("\"Valore\" = ?, \"TotaleRiportato\" = ?"),
							   {&rec.f_Valore, &rec.f_TotaleRiportato, &rec.f_Esercizio, &rec.f_ModelloRiclassific,
								&rec.f_TipoDatoPianoBase, &rec.f_CodRiclassificato, &rec.f_Mese});
		else
			pSessione->SendSQL(kvzdocuments::AggiornaRiga("\"Valore\" = ?"),
							   {&rec.f_Valore, &rec.f_Esercizio, &rec.f_ModelloRiclassific, &rec.f_TipoDatoPianoBase,
								&rec.f_CodRiclassificato, &rec.f_Mese});
	};
	std::unique_ptr<SqlTable> pNuove;  // for the months without a row
	for (int m = nDal; m <= nAl; ++m)
	{
		const auto trovata = mesi.find(m);
		if (modo == Scrittura::Azzera || modo == Scrittura::Togli)
		{
			if (trovata == mesi.end())
				continue;
			// Taken back: what the driver wrote; a row left with nothing carries nothing.
			const double dResto = modo == Scrittura::Togli ? trovata->second - pValori[m] : 0.0;
			rec.f_Valore = std::abs(dResto) < GetMonEpsilon() ? 0.0 : dResto;
			const bool bVuota = rec.f_Valore.GetValue() == 0.0;
			if (bVuota)
				rec.f_TotaleRiportato = 0.0;
			aggiorna(m, bVuota);
			continue;
		}
		const double dRiportato = ValoreDividendo(bEsterna ? target.f_Ditta : DataStr(), anno, modello, aCodice, m);
		if (trovata != mesi.end())
		{
			rec.f_Valore = (modo == Scrittura::Somma ? trovata->second : 0.0) + pValori[m];
			rec.f_TotaleRiportato = dRiportato;
			aggiorna(m, true);
			continue;
		}
		// Only a code of the model's definition gets a new row.
		int nPosizione = 0;
		DWORD nTipoRiga = 0;
		if constexpr (bEsterna)
		{
			nPosizione = LeggiRigaModello_Ext(anno, target.f_Ditta, modello, aCodice).GetValue();
			nTipoRiga = static_cast<DWORD>(m_nTipoRigaCorrente);
		}
		else
		{
			nPosizione = LeggiRigaModello(anno, modello, aCodice).GetValue();
			nTipoRiga = m_TipoRigaCorrente.GetValue();
		}
		if (nPosizione <= 0)
			continue;
		if (!pNuove)
		{
			pNuove = std::make_unique<SqlTable>(&rec, pSessione, this);
			pNuove->SetAutocommit(TRUE);
			pNuove->Open(TRUE);
		}
		pNuove->AddNew();
		rec.f_Esercizio = anno;
		rec.f_Mese = m;
		rec.f_ModelloRiclassific = modello;
		rec.f_CodRiclassificato = aCodice;
		rec.f_TipoDatoPianoBase = tipoDato;
		rec.f_TipoRiga = Come(rec.f_TipoRiga, nTipoRiga);
		rec.f_Descrizione = m_DescrizioneRigaCorrente;
		rec.f_Posizione = nPosizione;
		rec.f_Valore = pValori[m];
		rec.f_TotaleRiportato = dRiportato;
		pNuove->Update();
	}
	if (pNuove)
		pNuove->Close();
	kvzdocuments::RiportaValore9(pSessione, anno, modello, m_TipoDato.GetValue(), aCodice, nDal);
}

void Kvz_CRiclassificPianoBaseDoc::ScriviCodice(const TKvzDriversModelli& target, const DataStr& aCodice,
												const double* pValori, int nDal, int nAl, Scrittura modo)
{
	if (aCodice.IsEmpty())
		return;
	if (IsDittaCorrente(target.f_Ditta))
	{
		Kvz_TRiclassificato rec;
		ScriviCodiceIn(rec, GetUpdatableSqlSession(), target, aCodice, pValori, nDal, nAl, modo);
		if ((modo == Scrittura::Somma || modo == Scrittura::Sostituisci) &&
			target.f_EsercizioRiclassific.GetValue() == m_Esercizio.GetValue())
			m_ScrittiDaiDrivers[Chiave(target.f_ModelloRiclassific)].insert(aCodice.GetString().GetString());
	}
	else
	{
		m_CodiceDitta = target.f_Ditta;
		if (!ConnectDB())
			return;
		Kvz_TRiclassificato_Ext rec(m_pConnInUso);
		ScriviCodiceIn(rec, SessioneScrittura(), target, aCodice, pValori, nDal, nAl, modo);
	}
	if ((modo == Scrittura::Somma || modo == Scrittura::Sostituisci) && !target.f_ModelloDrivers.IsEmpty())
		RegistraScritti(target, aCodice, pValori, nDal, nAl, modo == Scrittura::Somma);
}

// Recorded in this company, in the run's transaction, with the amount of the driver's shares in
// each cell: the next run, or the driver's delete, takes back that amount only, whatever the
// drivers then say (a driver deleted, a line removed, a code changed), and leaves what other
// drivers, of this company or another, wrote under the same code.
void Kvz_CRiclassificPianoBaseDoc::RegistraScritti(const TKvzDriversModelli& target, const DataStr& aCodice,
												   const double* pValori, int nDal, int nAl, BOOL bQuote)
{
	const DataStr ditta(IsDittaCorrente(target.f_Ditta) ? CString(".") : CString(Chiave(target.f_Ditta).c_str()));
	const DataLng tipo(static_cast<long>(m_TipoDato.GetValue()));
	const DataStr driver(CString(Chiave(target.f_ModelloDrivers).c_str()));
	const DataStr modello(CString(Chiave(target.f_ModelloRiclassific).c_str()));
	const DataStr codice(CString(Chiave(aCodice).c_str()));
	const DataBool conValore(bQuote);
	for (int m = nDal; m <= nAl; ++m)
	{
		const std::string chiave = Chiave(target.f_ModelloDrivers) + "|" + ditta.GetString().str() + "|" +
								   std::to_string(target.f_EsercizioRiclassific.GetValue()) + "|" +
								   Chiave(target.f_ModelloRiclassific) + "|" + Chiave(aCodice) + "|" + std::to_string(m);
		const DataInt mese(m);
		const DataMon valore(pValori[m]);
		if (bQuote && !IsDittaCorrente(target.f_Ditta))
			RegistraNellAltraDitta(target, codice, m, pValori[m]);
		// Sent with the run's other writes: one round trip for many on a server.
		if (m_ScrittiRegistrati.insert(chiave).second)
			GetUpdatableSqlSession()->SendSQL(
				"INSERT INTO \"KvzDriversScritti\" (\"Esercizio\", \"ModelloDrivers\", \"Ditta\", \"EsercizioRiclassific\", "
				"\"ModelloRiclassific\", \"CodRiclassificato\", \"TipoDatoPianoBase\", \"Mese\", \"Valore\", \"ConValore\") "
				"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
				{&m_Esercizio, &driver, &ditta, &target.f_EsercizioRiclassific, &modello, &codice, &tipo, &mese, &valore,
				 &conValore});
		else  // several lines of the driver into one code add up; a kind-9 value replaces
			GetUpdatableSqlSession()->SendSQL(
				CString(bQuote ? "UPDATE \"KvzDriversScritti\" SET \"Valore\" = \"Valore\" + ? "
							   : "UPDATE \"KvzDriversScritti\" SET \"Valore\" = ? ") +
					"WHERE \"Esercizio\" = ? AND \"ModelloDrivers\" = ? AND \"Ditta\" = ? AND \"EsercizioRiclassific\" = ? "
					"AND \"ModelloRiclassific\" = ? AND \"CodRiclassificato\" = ? AND \"TipoDatoPianoBase\" = ? AND \"Mese\" = ?",
				{&valore, &m_Esercizio, &driver, &ditta, &target.f_EsercizioRiclassific, &modello, &codice, &tipo, &mese});
	}
}

// In the other company, the shares its results hold from another company's driver, by driver
// code, under the company "@" (its own drivers record under "." and the companies they write to):
// so that company's own run leaves them, and its check knows them. A company without the table
// (no cost drivers there) keeps no such record.
void Kvz_CRiclassificPianoBaseDoc::RegistraNellAltraDitta(const TKvzDriversModelli& target, const DataStr& aCodice,
														  int nMese, double dValore)
{
	if (!m_pConnInUso || m_pConnInUso == GetSqlConnection())
		return;  // the same database: this company's own record tells it
	const DataStr altra{CString(kDittaAltra)};
	const DataLng tipo(static_cast<long>(m_TipoDato.GetValue()));
	const DataStr driver(CString(Chiave(target.f_ModelloDrivers).c_str()));
	const DataStr modello(CString(Chiave(target.f_ModelloRiclassific).c_str()));
	const DataInt mese(nMese);
	const DataMon valore(dValore);
	const DataBool conValore(TRUE);
	SqlSession* pSessione = SessioneScrittura();
	try
	{
		if (pSessione->ExecuteSQL("UPDATE \"KvzDriversScritti\" SET \"Valore\" = \"Valore\" + ? WHERE \"Esercizio\" = ? AND "
								  "\"ModelloDrivers\" = ? AND \"Ditta\" = ? AND \"EsercizioRiclassific\" = ? AND "
								  "\"ModelloRiclassific\" = ? AND \"CodRiclassificato\" = ? AND \"TipoDatoPianoBase\" = ? AND "
								  "\"Mese\" = ?",
								  {&valore, &m_Esercizio, &driver, &altra, &target.f_EsercizioRiclassific, &modello, &aCodice,
								   &tipo, &mese}) > 0)
		{
			if (dValore < 0)  // taken back: a record of nothing goes
				pSessione->ExecuteSQL("DELETE FROM \"KvzDriversScritti\" WHERE \"Esercizio\" = ? AND \"ModelloDrivers\" = ? AND "
									  "\"Ditta\" = ? AND \"EsercizioRiclassific\" = ? AND \"ModelloRiclassific\" = ? AND "
									  "\"CodRiclassificato\" = ? AND \"TipoDatoPianoBase\" = ? AND \"Mese\" = ? AND "
									  "ABS(\"Valore\") < 0.005",
									  {&m_Esercizio, &driver, &altra, &target.f_EsercizioRiclassific, &modello, &aCodice, &tipo,
									   &mese});
			return;
		}
		if (dValore < 0)
			return;
		pSessione->ExecuteSQL(
			"INSERT INTO \"KvzDriversScritti\" (\"Esercizio\", \"ModelloDrivers\", \"Ditta\", \"EsercizioRiclassific\", "
			"\"ModelloRiclassific\", \"CodRiclassificato\", \"TipoDatoPianoBase\", \"Mese\", \"Valore\", \"ConValore\") "
			"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
			{&m_Esercizio, &driver, &altra, &target.f_EsercizioRiclassific, &modello, &aCodice, &tipo, &mese, &valore,
			 &conValore});
	}
	catch (const SqlException&)
	{
		// No cost drivers' tables there: nothing of that company's own reads the record.
	}
}

// What earlier runs' phases recorded in the run's months, taken back (the shares of a driver
// that failed this time stay, as they were) and forgotten: the phases record what they write now.
// A share is taken back by its amount; a kind-9 value, or a row recorded before the amounts were,
// is zeroed. TRUE when the company recorded anything for the year and data kind.
BOOL Kvz_CRiclassificPianoBaseDoc::AzzeraScrittiRegistrati()
{
	TKvzDriversScritti rec;
	std::vector<std::unique_ptr<TKvzDriversScritti>> scritti;
	BOOL bRegistrati = FALSE;
	{
		SqlTable t(&rec, GetUpdatableSqlSession(), this);
		t.Open(FALSE);
		t.SelectAll();
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_TipoDatoPianoBase);
		t.AddFilterColumn(rec.f_TipoDatoPianoBase);
		t.SetParamValue("p1", m_Esercizio);
		t.SetParamValue("p2", DataLng(static_cast<long>(m_TipoDato.GetValue())));
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			bRegistrati = TRUE;
			const int m = rec.f_Mese.GetValue();
			if (m < m_DalMese.GetValue() || m > m_Mese.GetValue() || m_DriversEsclusi.count(Chiave(rec.f_ModelloDrivers)) ||
				Chiave(rec.f_Ditta) == kDittaAltra)
				continue;  // "@": another company's driver's, which its own runs take back
			auto p = std::make_unique<TKvzDriversScritti>(FALSE);
			*p = rec;
			scritti.push_back(std::move(p));
		}
		t.Close();
	}
	// By driver and company: a company that cannot be reached keeps its rows recorded, for a run
	// that reaches it.
	std::set<std::pair<std::string, std::string>> azzerati;
	for (const auto& p : scritti)
	{
		m_CodiceDitta = p->f_Ditta;
		if (!IsDittaCorrente(p->f_Ditta) && !ConnectDB())
			continue;
		azzerati.emplace(Chiave(p->f_ModelloDrivers), Chiave(p->f_Ditta));
		// A row made one the run computes since: its figure is the run's now, not a share.
		const RigaModelloDriver* pRiga =
			CercaRigaModello(p->f_Ditta, p->f_EsercizioRiclassific, p->f_ModelloRiclassific, p->f_CodRiclassificato);
		const WORD nTipo = pRiga ? DataEnum(pRiga->nTipoRiga).GetItemValue() : 6;
		if (nTipo < 6 || nTipo > 9)
			continue;
		TKvzDriversModelli target;
		target.f_Ditta = p->f_Ditta;
		target.f_EsercizioRiclassific = p->f_EsercizioRiclassific;
		target.f_ModelloRiclassific = p->f_ModelloRiclassific;
		const int m = p->f_Mese.GetValue();
		double valori[13] = {};
		valori[m] = p->f_Valore.GetValue();
		ScriviCodice(target, p->f_CodRiclassificato, valori, m, m, p->f_ConValore ? Scrittura::Togli : Scrittura::Azzera);
		if (p->f_ConValore && !IsDittaCorrente(p->f_Ditta))
		{
			target.f_ModelloDrivers = p->f_ModelloDrivers;
			RegistraNellAltraDitta(target, p->f_CodRiclassificato, m, -valori[m]);
		}
	}
	const DataLng tipo(static_cast<long>(m_TipoDato.GetValue()));
	for (const auto& [driver, ditta] : azzerati)
	{
		const DataStr aDriver(CString(driver.c_str()));
		const DataStr aDitta(CString(ditta.c_str()));
		GetUpdatableSqlSession()->ExecuteSQL("DELETE FROM \"KvzDriversScritti\" WHERE \"Esercizio\" = ? AND \"ModelloDrivers\" = ? "
											 "AND \"Ditta\" = ? AND \"TipoDatoPianoBase\" = ? AND \"Mese\" BETWEEN ? AND ?",
											 {&m_Esercizio, &aDriver, &aDitta, &tipo, &m_DalMese, &m_Mese});
	}
	return bRegistrati;
}

void Kvz_CRiclassificPianoBaseDoc::ScriviValori(const TKvzDriversModelli& target, const TKvzDriversCosti& costo,
												BOOL bAzzera)
{
	try
	{
		const Scrittura modo = bAzzera ? Scrittura::Azzera : Scrittura::Somma;
		ScriviCodice(target, costo.f_CodRiclRibaldamento, m_QuoteRibaldamento, m_DalMese, m_Mese, modo);
		ScriviCodice(target, costo.f_CodRiclRibaldamentoStd, m_QuoteRibaldamentoStd, m_DalMese, m_Mese, modo);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::ScriviValori");
	}
}

void Kvz_CRiclassificPianoBaseDoc::ScriviValori_Ext(const TKvzDriversModelli& target, const TKvzDriversCosti& costo,
													int nMese, BOOL bAzzera)
{
	if (IsDittaCorrente(target.f_Ditta) || nMese < 1 || nMese > 12)
		return;
	try
	{
		const Scrittura modo = bAzzera ? Scrittura::Azzera : Scrittura::Somma;
		ScriviCodice(target, costo.f_CodRiclRibaldamento, m_QuoteRibaldamento, nMese, nMese, modo);
		ScriviCodice(target, costo.f_CodRiclRibaldamentoStd, m_QuoteRibaldamentoStd, nMese, nMese, modo);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::ScriviValori_Ext");
	}
}

// ---- the phases -----------------------------------------------------------------------------------

void Kvz_CRiclassificPianoBaseDoc::CancellaValoriPrecedenti()
{
	Stato("Cancellazione valori drivers precedenti in corso ...");
	m_CacheRigheModello.clear();
	m_ScrittiRegistrati.clear();
	try
	{
		// And, in a company that never recorded what its drivers wrote (results kept from before
		// the record), what today's drivers name in this company's targets; never in another
		// company, nor once anything is recorded: those rows hold other drivers' shares too.
		if (AzzeraScrittiRegistrati())
			return;
		// Every target of every driver of the year, disabled ones included.
		const auto target = LeggiTarget(DataStr());
		std::map<std::string, std::vector<std::unique_ptr<TKvzDriversCosti>>> costiDi;
		for (const auto& pTarget : target)
		{
			if (m_DriversEsclusi.count(Chiave(pTarget->f_ModelloDrivers)))
				continue;  // what it shared last time stays
			auto& costi = costiDi[Chiave(pTarget->f_ModelloDrivers)];
			if (costi.empty())
				costi = LeggiCosti(pTarget->f_ModelloDrivers);
			if (IsDittaCorrente(pTarget->f_Ditta))
				for (const auto& pCosto : costi)
					ScriviValori(*pTarget, *pCosto, TRUE);
		}
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::CancellaValoriPrecedenti");
	}
}

std::vector<std::unique_ptr<TKvzDriversTesta>> Kvz_CRiclassificPianoBaseDoc::LeggiDrivers(BOOL bSoloAttivi)
{
	std::vector<std::unique_ptr<TKvzDriversTesta>> teste;
	TKvzDriversTesta rec;
	SqlTable t(&rec, GetReadOnlySqlSession(), this);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p10", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	if (bSoloAttivi)
	{
		t.AddParam("p16", rec.f_Disattivo);
		t.AddFilterColumn(rec.f_Disattivo);
	}
	t.AddSortColumn(rec.f_ModelloDrivers);
	t.SetParamValue("p10", m_Esercizio);
	if (bSoloAttivi)
		t.SetParamValue("p16", DataBool(FALSE));
	for (t.Query(); !t.IsEOF(); t.MoveNext())
	{
		auto p = std::make_unique<TKvzDriversTesta>(FALSE);
		*p = rec;
		teste.push_back(std::move(p));
	}
	t.Close();
	return OrdinaDrivers(std::move(teste));
}

// A driver measured by a code that other drivers' lines write in one of its targets runs after
// them, so that it measures their shares of this run and no name decides a figure; among drivers
// free to run, the code's order. Drivers that measure one another, round a cycle, cannot be
// ordered: they are kept apart (m_DriversInCiclo), each cycle named.
std::vector<std::unique_ptr<TKvzDriversTesta>>
Kvz_CRiclassificPianoBaseDoc::OrdinaDrivers(std::vector<std::unique_ptr<TKvzDriversTesta>> teste)
{
	const size_t n = teste.size();
	std::vector<std::set<std::string>> target(n), scritti(n);  // "company|year|model", "company|year|model|code"
	for (size_t i = 0; i < n; ++i)
	{
		const auto costi = LeggiCosti(teste[i]->f_ModelloDrivers);
		for (const auto& p : LeggiTarget(teste[i]->f_ModelloDrivers))
		{
			const std::string chi = (IsDittaCorrente(p->f_Ditta) ? std::string(".") : Chiave(p->f_Ditta)) + "|" +
									std::to_string(p->f_EsercizioRiclassific.GetValue()) + "|" +
									Chiave(p->f_ModelloRiclassific);
			target[i].insert(chi);
			for (const auto& c : costi)
				for (const DataStr* codice : {&c->f_CodRiclRibaldamento, &c->f_CodRiclRibaldamentoStd})
					if (!Chiave(*codice).empty())
						scritti[i].insert(chi + "|" + Chiave(*codice));
		}
	}
	// dopo[i]: the drivers whose shares driver i measures.
	std::vector<std::set<size_t>> dopo(n);
	for (size_t i = 0; i < n; ++i)
		for (const std::string& chi : target[i])
			for (size_t j = 0; j < n; ++j)
				if (j != i && scritti[j].count(chi + "|" + Chiave(teste[i]->f_RiclassificazioneDrivers)))
					dopo[i].insert(j);
	std::vector<std::unique_ptr<TKvzDriversTesta>> ordinati;
	std::vector<bool> fatto(n, false);
	for (BOOL bAncora = TRUE; bAncora;)
	{
		bAncora = FALSE;
		for (size_t i = 0; i < n && !bAncora; ++i)  // the first by code that is free to run
			if (!fatto[i] && std::all_of(dopo[i].begin(), dopo[i].end(), [&](size_t j) { return fatto[j]; }))
			{
				fatto[i] = true;
				ordinati.push_back(std::move(teste[i]));
				bAncora = TRUE;
			}
	}
	// What is left lies on a cycle or after one: each cycle named by its drivers, and every driver
	// left runs last, the cycle's refused.
	m_DriversInCiclo.clear();
	for (size_t i = 0; i < n; ++i)
	{
		if (fatto[i])
			continue;
		// The drivers i measures by, followed back: when i is among them it lies on their cycle.
		std::vector<bool> raggiunto(n, false);
		std::vector<size_t> daVedere(dopo[i].begin(), dopo[i].end());
		while (!daVedere.empty())
		{
			const size_t j = daVedere.back();
			daVedere.pop_back();
			if (raggiunto[j] || fatto[j])
				continue;
			raggiunto[j] = true;
			daVedere.insert(daVedere.end(), dopo[j].begin(), dopo[j].end());
		}
		if (!raggiunto[i])
			continue;
		std::string ciclo;
		for (size_t j = 0; j < n; ++j)
			if (raggiunto[j] && !fatto[j])
				ciclo += (ciclo.empty() ? "" : ", ") + Chiave(teste[j]->f_ModelloDrivers);
		m_DriversInCiclo[Chiave(teste[i]->f_ModelloDrivers)] = ciclo;
	}
	for (size_t i = 0; i < n; ++i)
		if (!fatto[i])
			ordinati.push_back(std::move(teste[i]));
	return ordinati;
}

void Kvz_CRiclassificPianoBaseDoc::PerOgniDriver(BOOL bSoloAttivi, const char* szMetodo, const char* szStato,
												 const std::function<void(const TKvzDriversTesta&)>& lavoro)
{
	std::vector<std::unique_ptr<TKvzDriversTesta>> teste;
	try
	{
		teste = LeggiDrivers(bSoloAttivi);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, szMetodo);
		return;
	}
	for (size_t i = 0; i < teste.size(); ++i)
	{
		const auto& pTesta = teste[i];
		if (IsAborted())
			break;
		if (m_DriversEsclusi.count(Chiave(pTesta->f_ModelloDrivers)))
			continue;
		Stato(CString::Formatted(szStato, pTesta->f_ModelloDrivers.GetString().GetString(), i + 1, teste.size()));
		m_TipoCalcoloCorrente = pTesta->f_TipoCalcolo;
		m_ModelloDriversCorrente = pTesta->f_ModelloDrivers;
		lavoro(*pTesta);
	}
}

void Kvz_CRiclassificPianoBaseDoc::ElaboraDrivers()
{
	PerOgniDriver(TRUE, "Kvz_CRiclassificPianoBaseDoc::ElaboraDrivers", "Calcolo drivers in corso: modello %s (%zu di %zu) ...",
				  [this](const TKvzDriversTesta& testa) {
					  if (auto it = m_DriversInCiclo.find(Chiave(testa.f_ModelloDrivers)); it != m_DriversInCiclo.end())
					  {
						  m_DriversNonCalcolati.push_back({it->first, "misurato dalle quote dei drivers " + it->second});
						  GetMessages()->Add(CString::Formatted("Driver %s: i drivers %s si misurano l'uno con le quote "
																"dell'altro, in un ciclo che nessun ordine risolve; il "
																"driver non è stato ricalcolato.",
																it->first.c_str(), it->second.c_str()),
											 CMessages::MSG_ERROR);
						  return;
					  }
					  if (!TargetPresenti(testa))
						  return;
					  RilevaPercentualiDrivers(m_ModelloDriversCorrente, testa.f_RiclassificazioneDrivers);
					  CalcolaIncrementi(m_ModelloDriversCorrente);
					  CalcolaCosti(m_ModelloDriversCorrente);
				  });
}

// Disabled drivers too: their targets lost their shares and are recomputed all the same.
void Kvz_CRiclassificPianoBaseDoc::ElaboraFaseSuccessivaDrivers()
{
	PerOgniDriver(FALSE, "Kvz_CRiclassificPianoBaseDoc::ElaboraFaseSuccessivaDrivers",
				  "Calcolo fase successiva drivers in corso: modello %s (%zu di %zu) ...",
				  [this](const TKvzDriversTesta&) {
					  if (!DriverFallito(m_ModelloDriversCorrente))
						  CalcolaModelloFaseSuccessiva(m_ModelloDriversCorrente);
				  });
}

// ---- drivers that cannot be computed ---------------------------------------------------------------

BOOL Kvz_CRiclassificPianoBaseDoc::DriverFallito(const DataStr& aDriver) const
{
	const std::string chiave = Chiave(aDriver);
	return std::any_of(m_DriversNonCalcolati.begin(), m_DriversNonCalcolati.end(),
					   [&](const DriverNonCalcolato& d) { return d.driver == chiave; });
}

BOOL Kvz_CRiclassificPianoBaseDoc::TargetPresenti(const TKvzDriversTesta& testa)
{
	const DataStr& aDriver = testa.f_ModelloDrivers;
	BOOL bTutti = TRUE;
	try
	{
		std::vector<CString> ribaltamenti;
		for (const auto& pCosto : LeggiCosti(aDriver))
		{
			ribaltamenti.push_back(pCosto->f_CodRiclRibaldamento.GetString());
			ribaltamenti.push_back(pCosto->f_CodRiclRibaldamentoStd.GetString());
		}
		for (const auto& p : LeggiTarget(aDriver))
		{
			const CString strModello = p->f_ModelloRiclassific.GetString();
			const BOOL bCorrente = IsDittaCorrente(p->f_Ditta);
			if (!bCorrente || m_pTRTesta->FindRecord(p->f_EsercizioRiclassific, p->f_ModelloRiclassific) == TableReader::FOUND)
			{
				// A company that cannot be reached is said so once, elsewhere.
				m_CodiceDitta = p->f_Ditta;
				if (!bCorrente && !ConnectDB())
					continue;
				auto errore = kvzdocuments::ErroreCodiciDriver(
					strModello, testa.f_RiclassificazioneDrivers.GetString(), ribaltamenti,
					[&](const CString& strCodice) -> std::optional<DWORD> {
						const RigaModelloDriver* pRiga =
							CercaRigaModello(p->f_Ditta, p->f_EsercizioRiclassific, p->f_ModelloRiclassific, DataStr(strCodice));
						if (!pRiga)
							return std::nullopt;
						return pRiga->nTipoRiga;
					});
				// A measuring row that reads what the drivers write there would not keep its measure.
				if (!errore && bCorrente)
					errore = kvzdocuments::MisuraCheLeggeQuote(GetReadOnlySqlSession(), this, p->f_EsercizioRiclassific,
															   p->f_ModelloRiclassific,
															   testa.f_RiclassificazioneDrivers.GetString(),
															   CodiciScrittiNelModello(*p));
				if (!errore)
					continue;
				m_DriversNonCalcolati.push_back({Chiave(aDriver), errore->str()});
				GetMessages()->Add(CString::Formatted("Driver %s: %s; il driver non è stato ricalcolato.",
													  aDriver.GetString().GetString(), errore->GetString()),
								   CMessages::MSG_ERROR);
				bTutti = FALSE;
				continue;
			}
			m_DriversNonCalcolati.push_back({Chiave(aDriver), "modello " + strModello.str() + " inesistente"});
			GetMessages()->Add(CString::Formatted("Driver %s: il modello %s non esiste nell'esercizio %d; il driver non è "
												  "stato ricalcolato.",
												  aDriver.GetString().GetString(), strModello.GetString(),
												  p->f_EsercizioRiclassific.GetValue()),
							   CMessages::MSG_ERROR);
			bTutti = FALSE;
		}
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::TargetPresenti");
		return FALSE;
	}
	return bTutti;
}

// The codes the lines of every driver of the year write into a target model (as the target row
// names it: company, year, model).
std::vector<CString> Kvz_CRiclassificPianoBaseDoc::CodiciScrittiNelModello(const TKvzDriversModelli& target)
{
	std::vector<CString> codici;
	auto stesso = [&](const TKvzDriversModelli& t) {
		return IsDittaCorrente(t.f_Ditta) == IsDittaCorrente(target.f_Ditta) &&
			   (IsDittaCorrente(t.f_Ditta) || Chiave(t.f_Ditta) == Chiave(target.f_Ditta)) &&
			   t.f_EsercizioRiclassific.GetValue() == target.f_EsercizioRiclassific.GetValue() &&
			   Chiave(t.f_ModelloRiclassific) == Chiave(target.f_ModelloRiclassific);
	};
	std::set<std::string> drivers;
	for (const auto& p : LeggiTarget(DataStr()))
		if (stesso(*p))
			drivers.insert(Chiave(p->f_ModelloDrivers));
	for (const std::string& driver : drivers)
		for (const auto& c : LeggiCosti(DataStr(CString(driver.c_str()))))
		{
			codici.push_back(c->f_CodRiclRibaldamento.GetString());
			codici.push_back(c->f_CodRiclRibaldamentoStd.GetString());
		}
	return codici;
}

void Kvz_CRiclassificPianoBaseDoc::DriverNonValutato(const CString& strFormula, BOOL bMotivoDetto)
{
	const CString strDriver = m_ModelloDriversCorrente.GetString();
	m_DriversNonCalcolati.push_back({Chiave(m_ModelloDriversCorrente), m_strCosaInCorso.str()});
	const CString strMotivo = MotivoNonValutata(bMotivoDetto);
	GetMessages()->Add(
		CString::Formatted("Driver %s, %s: la formula \"%s\" non si può calcolare%s%s; il driver non è stato ricalcolato.",
						   strDriver.GetString(), m_strCosaInCorso.GetString(), strFormula.Left(80).GetString(),
						   strMotivo.IsEmpty() ? "" : ": ", strMotivo.GetString()),
		CMessages::MSG_ERROR);
}

// Shares add up over the drivers and are reset for all of them first, so a driver that fails
// cannot be taken out alone: the phases are undone whole and run again without it, which leaves
// what it shared (and its kind-9 rows) as the last run wrote them.
void Kvz_CRiclassificPianoBaseDoc::FasiDrivers()
{
	m_DriversEsclusi.clear();
	const size_t nDettiPrima = GetMessages()->GetMessages().size();
	for (;;)
	{
		const size_t nFalliti = m_DriversNonCalcolati.size();
		BOOL bParte = FALSE;
		try
		{
			bParte = GetContext()->StartPart();
		}
		catch (const SqlException& e)
		{
			ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::FasiDrivers");
			return;
		}
		CancellaValoriPrecedenti();
		ElaboraDrivers();
		ElaboraFaseSuccessivaDrivers();
		const BOOL bDiNuovo = bParte && m_DriversNonCalcolati.size() > nFalliti && !IsAborted() && !m_bErroreDb;
		try
		{
			if (bParte)
				GetContext()->EndPart(!bDiNuovo);
		}
		catch (const SqlException& e)
		{
			ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::FasiDrivers");
			return;
		}
		if (!bDiNuovo)
			break;
		AnnullaFasiEsterne();
		for (size_t i = nFalliti; i < m_DriversNonCalcolati.size(); ++i)
			m_DriversEsclusi.insert(m_DriversNonCalcolati[i].driver);
	}
	// The drivers that went well said what they met in each pass: once is enough.
	UnaVoltaPerRiga(nDettiPrima);
}

// What a symbol reads, owner by owner (a model or an extra-accounting code): the models of
// reclassified-code and result symbols, the code ranges of extra-accounting symbols. Followed
// from owner to owner, it says whose results a formula may reach; more than it reads at times
// (a code range is not narrowed), never less.
std::vector<std::set<std::string>> Kvz_CRiclassificPianoBaseDoc::RisultatiRaggiunti(const std::vector<DataStr>& modelli)
{
	std::map<std::string, std::set<std::string>> modelliLetti;
	std::map<std::string, std::vector<std::pair<std::string, std::string>>> codiciLetti;
	const int nEsercizio = m_Esercizio.GetValue();
	auto leggi = [&](auto& rec, auto&& lettura) {
		PerRigaDellEsercizio(rec, rec.f_Esercizio, [&] {
			lettura(Chiave(rec.f_ModelloRiclassific));
			return false;
		});
	};
	{
		Kvz_TSimboliCodiciRiclass rec;
		leggi(rec, [&](const std::string& chi) {
			if ((rec.f_ValoreEsSymb ? nEsercizio : rec.f_ValoreEs.GetValue()) == nEsercizio)
				modelliLetti[chi].insert(rec.f_ValoreModelloSymb ? chi : Chiave(rec.f_ValoreModello));
		});
	}
	{
		Kvz_TSimboliOutputRiclass rec;
		leggi(rec, [&](const std::string& chi) {
			if ((rec.f_ValoreEsConst ? rec.f_ValoreEs.GetValue() : nEsercizio) == nEsercizio)
				modelliLetti[chi].insert(rec.f_ValoreModello.IsEmpty() ? chi : Chiave(rec.f_ValoreModello));
		});
	}
	{
		Kvz_TSimboliCodiciExtracont rec;
		leggi(rec, [&](const std::string& chi) {
			if ((rec.f_ValoreEsSymb ? nEsercizio : rec.f_ValoreEs.GetValue()) != nEsercizio)
				return;
			std::string da = Chiave(rec.f_ValoreCodice), a = Chiave(rec.f_ValoreCodiceA);
			codiciLetti[chi].emplace_back(da.empty() ? a : da, a.empty() ? da : a);
		});
	}
	std::set<std::string> proprietari;
	for (const auto& [chi, letti] : modelliLetti)
		proprietari.insert(chi);
	for (const auto& [chi, intervalli] : codiciLetti)
		proprietari.insert(chi);
	// Whose results the formulas of an owner may reach.
	auto raggiunti = [&](const std::string& chi) {
		std::set<std::string> visti;
		std::vector<std::string> daVedere{chi};
		while (!daVedere.empty())
		{
			const std::string p = daVedere.back();
			daVedere.pop_back();
			auto aggiungi = [&](const std::string& q) {
				if (visti.insert(q).second)
					daVedere.push_back(q);
			};
			if (auto it = modelliLetti.find(p); it != modelliLetti.end())
				for (const std::string& q : it->second)
					aggiungi(q);
			if (auto it = codiciLetti.find(p); it != codiciLetti.end())
				for (const auto& [da, a] : it->second)
					for (auto q = proprietari.lower_bound(da); q != proprietari.end() && *q <= a; ++q)
						aggiungi(*q);
		}
		return visti;
	};
	std::vector<std::set<std::string>> letti;
	for (const DataStr& modello : modelli)
		letti.push_back(raggiunti(Chiave(modello)));
	return letti;
}

std::vector<size_t> Kvz_CRiclassificPianoBaseDoc::DaRicalcolareDopoDrivers(const std::vector<DataStr>& modelli,
																		   const std::set<std::string>& target)
{
	const std::vector<std::set<std::string>> raggiunti = RisultatiRaggiunti(modelli);
	std::set<std::string> cambiati = target;
	std::vector<size_t> quali;
	for (size_t i = 0; i < modelli.size(); ++i)
	{
		const std::string chi = Chiave(modelli[i]);
		if (PerRaggruppamento() && !m_ModelliRaggrupp.count(chi))
			continue;
		const std::set<std::string>& letti = raggiunti[i];
		if (std::none_of(letti.begin(), letti.end(), [&](const std::string& q) { return cambiati.count(q) > 0; }))
			continue;
		quali.push_back(i);
		cambiati.insert(chi);
	}
	// By grouping the grouping's sums are made whole again: every model of it.
	if (PerRaggruppamento() && !quali.empty())
	{
		quali.clear();
		for (size_t i = 0; i < modelli.size(); ++i)
			if (m_ModelliRaggrupp.count(Chiave(modelli[i])))
				quali.push_back(i);
	}
	return quali;
}

void Kvz_CRiclassificPianoBaseDoc::OrdinaPerRisultatiLetti(std::vector<DataStr>& modelli)
{
	const std::vector<std::set<std::string>> raggiunti = RisultatiRaggiunti(modelli);
	const size_t n = modelli.size();
	std::vector<std::string> chiavi;
	for (const DataStr& modello : modelli)
		chiavi.push_back(Chiave(modello));
	// i waits for j when its formulas may reach j's results and j's do not reach back; models
	// that read each other keep their order.
	std::vector<size_t> attese(n, 0);
	std::vector<std::vector<size_t>> dopo(n);
	for (size_t i = 0; i < n; ++i)
		for (size_t j = 0; j < n; ++j)
			if (i != j && raggiunti[i].count(chiavi[j]) && !raggiunti[j].count(chiavi[i]))
			{
				++attese[i];
				dopo[j].push_back(i);
			}
	// The first model of the order read (priority, then code) whose sources are done, each time.
	std::set<size_t> pronti;
	for (size_t i = 0; i < n; ++i)
		if (attese[i] == 0)
			pronti.insert(i);
	std::vector<DataStr> ordinati;
	while (!pronti.empty())
	{
		const size_t i = *pronti.begin();
		pronti.erase(pronti.begin());
		ordinati.push_back(modelli[i]);
		for (size_t k : dopo[i])
			if (--attese[k] == 0)
				pronti.insert(k);
	}
	if (ordinati.size() == n)
		modelli = std::move(ordinati);
}

void Kvz_CRiclassificPianoBaseDoc::RicalcolaDopoDrivers(const std::vector<DataStr>& modelli,
													   const std::set<std::string>& target,
													   const std::function<void(const std::vector<size_t>&)>& calcola)
{
	std::vector<size_t> quali;
	try
	{
		quali = DaRicalcolareDopoDrivers(modelli, target);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::RicalcolaDopoDrivers");
		return;
	}
	if (quali.empty())
		return;
	// Their formulas that could not be valued are said by this pass, and what the first one said
	// is not said again.
	std::set<std::string> ricalcolati;
	for (size_t i : quali)
		ricalcolati.insert(Chiave(modelli[i]));
	m_FormuleNonValutate.erase(std::remove_if(m_FormuleNonValutate.begin(), m_FormuleNonValutate.end(),
											  [&](const RigaNonValutata& r) {
												  return ricalcolati.count(Chiave(DataStr(CString(r.modello.c_str())))) > 0;
											  }),
							   m_FormuleNonValutate.end());
	const std::vector<CMessages::Message> detti = GetMessages()->GetMessages();
	try
	{
		calcola(quali);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::RicalcolaDopoDrivers");
	}
	const std::vector<CMessages::Message> ora = GetMessages()->GetMessages();
	if (ora.size() <= detti.size())
		return;
	std::set<std::string> testi;
	for (const CMessages::Message& m : detti)
		testi.insert(m.text.str());
	GetMessages()->Clear();
	for (size_t i = 0; i < ora.size(); ++i)
		if (i < detti.size() || testi.insert(ora[i].text.str()).second)
			GetMessages()->Add(ora[i].text, ora[i].type);
}

std::vector<Kvz_CRiclassificPianoBaseDoc::ScrittoDaiDrivers>
Kvz_CRiclassificPianoBaseDoc::LeggiScrittiDaiDrivers(const DataStr& aModello)
{
	std::vector<ScrittoDaiDrivers> scritti;
	auto it = m_ScrittiDaiDrivers.find(Chiave(aModello));
	if (it == m_ScrittiDaiDrivers.end())
		return scritti;
	std::map<std::string, ScrittoDaiDrivers> perCodice;
	for (const std::string& codice : it->second)
		perCodice[Chiave(DataStr(CString(codice.c_str())))].codice = codice;
	// The run's months of the model in one query, on the session that wrote them.
	Kvz_TRiclassificato rec;
	SqlTable t(&rec, GetUpdatableSqlSession(), this);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_ModelloRiclassific);
	t.AddFilterColumn(rec.f_ModelloRiclassific);
	t.AddParam("p3", rec.f_TipoDatoPianoBase);
	t.AddFilterColumn(rec.f_TipoDatoPianoBase);
	t.AddParam("p4", rec.f_Mese);
	t.AddFilterColumn(rec.f_Mese, ">=");
	t.AddParam("p5", rec.f_Mese);
	t.AddFilterColumn(rec.f_Mese, "<=");
	t.SetParamValue("p1", m_Esercizio);
	t.SetParamValue("p2", aModello);
	t.SetParamValue("p3", Come(rec.f_TipoDatoPianoBase, m_TipoDato.GetValue()));
	t.SetParamValue("p4", m_DalMese);
	t.SetParamValue("p5", m_Mese);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
	{
		auto c = perCodice.find(Chiave(rec.f_CodRiclassificato));
		const int m = rec.f_Mese.GetValue();
		if (c != perCodice.end() && m >= 1 && m <= 12)
			c->second.valori[m] = rec.f_Valore.GetValue();
	}
	t.Close();
	for (auto& [chiave, scritto] : perCodice)
		scritti.push_back(scritto);
	return scritti;
}

void Kvz_CRiclassificPianoBaseDoc::RimettiScrittiDaiDrivers(const DataStr& aModello,
														   const std::vector<ScrittoDaiDrivers>& scritti)
{
	TKvzDriversModelli target;
	target.f_EsercizioRiclassific = m_Esercizio;
	target.f_ModelloRiclassific = aModello;
	for (const ScrittoDaiDrivers& s : scritti)
		ScriviCodice(target, DataStr(CString(s.codice.c_str())), s.valori, m_DalMese.GetValue(), m_Mese.GetValue(),
					 Scrittura::Sostituisci);
}

// Other companies' databases hold only the phases' work, in one transaction each.
void Kvz_CRiclassificPianoBaseDoc::AnnullaFasiEsterne()
{
	for (auto& [ditta, pConn] : m_ConnessioniDitte)
		if (pConn && pConn != GetSqlConnection() && pConn->IsInTransaction())
		{
			try
			{
				pConn->RollbackTransaction();
				pConn->BeginTransaction();
			}
			catch (const SqlException& e)
			{
				ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::AnnullaFasiEsterne");
			}
		}
}

CString Kvz_CRiclassificPianoBaseDoc::TestoErroriDrivers() const
{
	// Each driver once, with what of it failed.
	std::vector<std::pair<std::string, std::string>> drivers;
	for (const DriverNonCalcolato& d : m_DriversNonCalcolati)
	{
		auto it = std::find_if(drivers.begin(), drivers.end(), [&](const auto& p) { return p.first == d.driver; });
		if (it == drivers.end())
			drivers.emplace_back(d.driver, d.cosa);
		else if (it->second.find(d.cosa) == std::string::npos)
			it->second += ", " + d.cosa;
	}
	std::string elenco;
	for (const auto& [driver, cosa] : drivers)
		elenco += (elenco.empty() ? "" : "; ") + driver + " (" + cosa + ")";
	return CString::Formatted("%s non ricalcolat%s, quote e righe di tipo 9 come prima: %s",
							  drivers.size() == 1 ? "driver" : "drivers", drivers.size() == 1 ? "o" : "i", elenco.c_str());
}

// ---- measures, percentages and increments ----------------------------------------------------------

void Kvz_CRiclassificPianoBaseDoc::InizializzaValori(const DataInt& aEsercizio, const DataStr& aModello,
													 const DataStr& aCodice)
{
	std::fill(std::begin(m_ValoriModello), std::end(m_ValoriModello), 0.0);
	if (!m_pConnInUso)
		return;  // a company that cannot be read measures nothing
	try
	{
		// The months of the range in one query.
		Kvz_TRiclassificato_Ext rec(m_pConnInUso);
		SqlTable t(&rec, SessioneLettura(), this);
		t.Open(FALSE);
		DataInt mese;
		DataMon valore;
		t.SelectSqlFun("\"Mese\"", mese);
		t.SelectSqlFun("SUM(\"Valore\")", valore);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_ModelloRiclassific);
		t.AddFilterColumn(rec.f_ModelloRiclassific);
		t.AddParam("p3", rec.f_TipoDatoPianoBase);
		t.AddFilterColumn(rec.f_TipoDatoPianoBase);
		t.AddParam("p6", rec.f_CodRiclassificato);
		t.AddFilterColumn(rec.f_CodRiclassificato);
		t.AddParam("p7", rec.f_Mese);
		t.AddParam("p8", rec.f_Mese);
		t.AddBetweenColumn(rec.f_Mese);
		t.AddGroupByColumn(rec.f_Mese);
		t.SetParamValue("p1", aEsercizio);
		t.SetParamValue("p2", aModello);
		t.SetParamValue("p3", DataLng(static_cast<long>(m_TipoDato.GetValue())));
		t.SetParamValue("p6", aCodice);
		t.SetParamValue("p7", m_DalMese);
		t.SetParamValue("p8", m_Mese);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			const int m = mese.GetValue();
			if (m < 1 || m > 12)
				continue;
			m_ValoriModello[m] += valore.GetValue();
			m_TotaliDriver[m] += valore.GetValue();
		}
		t.Close();
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::InizializzaValori");
	}
}

void Kvz_CRiclassificPianoBaseDoc::RilevaPercentualiDrivers(const DataStr& aDriver, const DataStr& aCodice)
{
	std::fill(std::begin(m_TotaliDriver), std::end(m_TotaliDriver), 0.0);
	try
	{
		const auto target = LeggiTarget(aDriver);
		for (const auto& pTarget : target)
		{
			m_CodiceDitta = pTarget->f_Ditta;
			ConnectDB();
			InizializzaValori(pTarget->f_EsercizioRiclassific, pTarget->f_ModelloRiclassific, aCodice);
			// The other months keep what their own runs measured.
			for (int m = m_DalMese; m <= m_Mese; ++m)
			{
				pTarget->f_Val[m - 1] = m_ValoriModello[m];
				pTarget->f_ValOrig[m - 1] = m_ValoriModello[m];
			}
			AggiornaTarget(*pTarget);
		}
		const int nDal = m_DalMese;
		const int nAl = m_Mese;
		for (const auto& pTarget : target)
		{
			TKvzDriversModelli& t = *pTarget;
			double dSV = 0.0;
			double dST = 0.0;
			for (int m = nDal; m <= nAl; ++m)
			{
				dSV += t.f_Val[m - 1].GetValue();
				dST += m_TotaliDriver[m];
			}
			// A month of the run with nothing measured shares nothing: its percentage is 0, not
			// what an earlier run left.
			switch (m_TipoCalcoloCorrente.GetItemValue())
			{
			case 0:
				for (int m = nDal; m <= nAl; ++m)
					t.f_Perc[m - 1] = m_TotaliDriver[m] > 0 ? t.f_Val[m - 1].GetValue() / m_TotaliDriver[m] : 0.0;
				break;
			case 1:
				for (int m = nDal; m <= nAl; ++m)
					t.f_Perc[m - 1] = dST > GetMonEpsilon() && m_TotaliDriver[m] > 0 ? dSV / dST : 0.0;
				break;
			case 2:
				for (int m = nDal; m <= nAl; ++m)
					t.f_Perc[m - 1] = dST > GetMonEpsilon() ? t.f_Val[m - 1].GetValue() / dST : 0.0;
				break;
			default:
				break;
			}
			AggiornaTarget(t);
		}
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::RilevaPercentualiDrivers");
	}
}

// The increments a cost line gives a target; this company's under either of the two forms
// stored ("." or, typed before a driver's first save, empty).
const TKvzDriversIncrementi* Kvz_CRiclassificPianoBaseDoc::IncrementiDi(Kvz_TRDriversIncrementi& incrementi,
																		  const TKvzDriversModelli& target,
																		  const TKvzDriversCosti& costo)
{
	auto trova = [&](const DataStr& aDitta) {
		return incrementi.FindRecord(target.f_EsercizioRiclassific, aDitta, target.f_ModelloDrivers,
									 target.f_ModelloRiclassific, costo.f_CodRiclassificCosto) == TableReader::FOUND;
	};
	if (trova(target.f_Ditta))
		return incrementi.GetRecord();
	if (IsDittaCorrente(target.f_Ditta) && trova(DataStr(Chiave(target.f_Ditta).empty() ? "." : "")))
		return incrementi.GetRecord();
	return nullptr;
}

// The target's measures as one cost line shares by them: the measures read, raised (or lowered,
// by a negative figure of the "Incrementi/Decrementi" tab) by that line's own increments, in the
// run's months.
void Kvz_CRiclassificPianoBaseDoc::MisureDellaLinea(Kvz_TRDriversIncrementi& incrementi, const TKvzDriversModelli& target,
													const TKvzDriversCosti& costo, double (&misure)[13])
{
	std::fill(std::begin(misure), std::end(misure), 0.0);
	const TKvzDriversIncrementi* r = IncrementiDi(incrementi, target, costo);
	for (int m = m_DalMese; m <= m_Mese; ++m)
	{
		const double dVal = target.f_ValOrig[m - 1].GetValue();
		const double dIncr = r ? r->f_Incr[m - 1].GetValue() : 0.0;
		misure[m] = std::abs(dIncr) <= DataPerc::GetStaticEpsilon() ? dVal : dVal + dIncr * dVal / 100.0;
	}
}

// The stored measure after increments shows the last of the lines (by code) that raises the
// target; each line shares by its own (CalcolaCosti).
void Kvz_CRiclassificPianoBaseDoc::ApplicaIncrementi(TKvzDriversModelli& target, const TKvzDriversCosti& costo)
{
	Kvz_TRDriversIncrementi incrementi(this);
	if (!IncrementiDi(incrementi, target, costo))
		return;
	double misure[13];
	MisureDellaLinea(incrementi, target, costo, misure);
	for (int m = m_DalMese; m <= m_Mese; ++m)
	{
		target.f_Val[m - 1] = misure[m];
		m_ValoriModello[m] = misure[m];
	}
}

void Kvz_CRiclassificPianoBaseDoc::CalcolaIncrementi(const DataStr& aDriver)
{
	SvuotaRisultati();
	try
	{
		const auto target = LeggiTarget(aDriver);
		const auto costi = LeggiCosti(aDriver);
		for (const auto& pTarget : target)
		{
			for (const auto& pCosto : costi)
				ApplicaIncrementi(*pTarget, *pCosto);
			AggiornaTarget(*pTarget);
		}
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::CalcolaIncrementi");
	}
}

// ---- cost allocation ---------------------------------------------------------------------------------

// The month copies of a row with its main formula's values (0 where it is empty or fails); in
// another company's database when the row is that company's.
BOOL Kvz_CRiclassificPianoBaseDoc::ValutaRiga(Kvz_TEnhRiclassificazioneRighe& riga, BOOL bDitta)
{
	BOOL bValutata = TRUE;
	SvuotaRisultati();
	const int nDal = m_DalMese;
	const int nAl = m_Mese;
	std::vector<std::unique_ptr<Kvz_TEnhRiclassificazioneRighe>> mesi;
	for (int m = nDal; m <= nAl; ++m)
	{
		auto p = CopiaMese(riga);
		p->l_Mese = m;
		p->l_Valore = 0.0;
		mesi.push_back(std::move(p));
	}
	const CString strFormula = riga.f_Formula.GetString();
	if (m_pMngFormula && !strFormula.IsEmpty())
	{
		m_pMngFormula->AttachFormula(strFormula);
		if (bDitta && !IsDittaCorrente(m_CodiceDitta))
			m_pMngFormula->AttachDitta(m_CodiceDitta);
		const size_t nDetti = GetMessages()->GetMessages().size();
		if (m_pMngFormula->Eval())
			for (auto& p : mesi)
			{
				const int m = p->l_Mese.GetValue();
				p->l_Valore = m_pMngFormula->GetResult(m - 1).GetValue();
				RipartisciSuCommessa(riga.f_TipoCalcolo, riga.f_ModelloRiclassific, m, p->l_Valore, 0.0);
			}
		else
		{
			bValutata = FALSE;
			DriverNonValutato(strFormula, GetMessages()->GetMessages().size() != nDetti);
		}
	}
	for (auto& p : mesi)
		m_Risultati.Add(p.release());
	return bValutata;
}

void Kvz_CRiclassificPianoBaseDoc::CalcolaFormulaCosto(Kvz_TEnhRiclassificazioneRighe& riga)
{
	// Always in the driver's own company.
	ValutaRiga(riga, FALSE);
}

void Kvz_CRiclassificPianoBaseDoc::RipartisciCosto(TKvzDriversModelli& target, const TKvzDriversCosti& costo)
{
	std::fill(std::begin(m_QuoteRibaldamento), std::end(m_QuoteRibaldamento), 0.0);
	std::fill(std::begin(m_QuoteRibaldamentoStd), std::end(m_QuoteRibaldamentoStd), 0.0);
	double F[13] = {};
	ValoriDeiMesi(F);
	auto S = [&](int m) { return costo.f_CostoStandard[m - 1].GetValue(); };
	auto Val = [&](int m) { return target.f_Val[m - 1].GetValue(); };
	const double eps = GetMonEpsilon();
	const int nDal = m_DalMese;
	const int nAl = m_Mese;
	const int N = nAl - nDal + 1;
	if (N <= 0)
		return;
	BOOL bStandard = FALSE;
	for (int m = 1; m <= 12; ++m)
		bStandard = bStandard || S(m) > eps;
	double dST = 0.0;
	double dSF = 0.0;
	for (int m = nDal; m <= nAl; ++m)
	{
		dST += m_TotaliDriver[m];
		dSF += F[m];
	}
	switch (m_TipoCalcoloCorrente.GetItemValue())
	{
	case 0:
		for (int m = nDal; m <= nAl; ++m)
		{
			target.f_Perc[m - 1] = 0.0;
			if (!(m_TotaliDriver[m] > 0))
				continue;
			const double dPerc = Val(m) / m_TotaliDriver[m];
			target.f_Perc[m - 1] = dPerc;
			if (S(m) > eps)
			{
				m_QuoteRibaldamento[m] = dPerc * S(m);
				m_QuoteRibaldamentoStd[m] = dPerc * F[m];
			}
			else
				m_QuoteRibaldamento[m] = dPerc * F[m];
		}
		break;
	case 1:
	{
		// The range's share of the range's costs (the standard ones of its months only: a run
		// of part of the year books that part), spread evenly over its months.
		double dSV = 0.0;
		for (int m = nDal; m <= nAl; ++m)
			dSV += Val(m);
		double dC = dSF;
		double dFT = 0.0;
		if (bStandard)
		{
			dFT = dSF;
			dC = 0.0;
			for (int m = nDal; m <= nAl; ++m)
				dC += S(m);
		}
		const double p = dST > 0 ? dSV / dST : 0.0;
		for (int m = nDal; m <= nAl; ++m)
		{
			target.f_Perc[m - 1] = m_TotaliDriver[m] > 0 ? p : 0.0;
			if (!(m_TotaliDriver[m] > 0))
				continue;
			m_QuoteRibaldamento[m] = p * dC / N;
			if (dFT > eps)
				m_QuoteRibaldamentoStd[m] = p * dFT / N;
		}
		break;
	}
	case 2:
	{
		// The standard costs of the range months only.
		double dC = dSF;
		double dFT = 0.0;
		if (bStandard)
		{
			dFT = dSF;
			dC = 0.0;
			for (int m = nDal; m <= nAl; ++m)
				dC += S(m);
		}
		if (!(dST > 0))
		{
			for (int m = nDal; m <= nAl; ++m)
				target.f_Perc[m - 1] = 0.0;
			break;
		}
		for (int m = nDal; m <= nAl; ++m)
		{
			const double dPerc = Val(m) / dST;
			target.f_Perc[m - 1] = dPerc;
			m_QuoteRibaldamento[m] = dPerc * dC;
			if (dFT > eps)
				m_QuoteRibaldamentoStd[m] = dPerc * dFT;
		}
		break;
	}
	default:
		break;
	}
}

// A month whose measures add up to nothing shares its cost to nobody: said, with the amount left
// unshared (kind 1 spreads the range's cost evenly, kind 2 needs a measure in the range).
void Kvz_CRiclassificPianoBaseDoc::DiciCostoNonRipartito(const DataStr& aDriver, const TKvzDriversCosti& costo)
{
	double F[13] = {};
	ValoriDeiMesi(F);
	const double eps = GetMonEpsilon();
	const int nDal = m_DalMese;
	const int nAl = m_Mese;
	if (nAl < nDal)
		return;
	BOOL bStandard = FALSE;
	for (int m = 1; m <= 12; ++m)
		bStandard = bStandard || costo.f_CostoStandard[m - 1].GetValue() > eps;
	auto costoDelMese = [&](int m) { return bStandard ? costo.f_CostoStandard[m - 1].GetValue() : F[m]; };
	double dST = 0.0;
	double dC = 0.0;
	for (int m = nDal; m <= nAl; ++m)
	{
		dST += m_TotaliDriver[m];
		dC += costoDelMese(m);
	}
	const WORD nTipo = m_TipoCalcoloCorrente.GetItemValue();
	for (int m = nDal; m <= nAl; ++m)
	{
		const BOOL bNessuno = nTipo == 2 ? !(dST > 0) : !(m_TotaliDriver[m] > 0);
		const double dPerso = nTipo == 1 ? dC / (nAl - nDal + 1) : costoDelMese(m);
		if (!bNessuno || std::abs(dPerso) <= eps)
			continue;
		GetMessages()->Add(CString::Formatted("Driver %s, costo %s, mese %d: le misure dei modelli sommano a 0; %s non "
											  "ripartiti.",
											  aDriver.GetString().GetString(),
											  costo.f_CodRiclassificCosto.GetString().GetString(), m,
											  DataMon(dPerso).FormatData().GetString()),
						   CMessages::MSG_WARNING);
	}
}

void Kvz_CRiclassificPianoBaseDoc::CalcolaCosti(const DataStr& aDriver)
{
	MotoreInUso pMotore(*this);
	pMotore->SetDefinizioniStabili();
	try
	{
		const auto target = LeggiTarget(aDriver);
		const auto costi = LeggiCosti(aDriver);
		if (target.empty())
			return;
		// A cost line's formula is the driver's, the same for every target: valued once.
		std::vector<std::vector<std::unique_ptr<Kvz_TEnhRiclassificazioneRighe>>> mesiDi;
		for (const auto& pCosto : costi)
		{
			Kvz_TEnhRiclassificazioneRighe riga;
			riga.f_Esercizio = target.front()->f_Esercizio;
			riga.f_ModelloRiclassific = aDriver;
			riga.f_CodRiclassificato = pCosto->f_CodRiclassificCosto;
			riga.f_Descrizione = pCosto->f_Descrizione;
			riga.f_Formula = pCosto->f_Formula;
			riga.f_TipoRiga = DataEnum(E_KVZ_TIPORIGA, 0);
			riga.f_TipoCalcolo = DataEnum(E_KVZ_TIPOCALCOLO, 0);
			pMotore->AttachDefault(riga.f_Esercizio, m_DalMese, m_Mese, aDriver, m_TipoDato, riga.f_TipoRiga);
			m_strCosaInCorso = "costo " + pCosto->f_CodRiclassificCosto.GetString();
			CalcolaFormulaCosto(riga);
			auto& mesi = mesiDi.emplace_back();
			for (int i = m_Risultati.GetSize() - 1; i >= 0; --i)
				mesi.emplace(mesi.begin(), static_cast<Kvz_TEnhRiclassificazioneRighe*>(m_Risultati.DetachAt(i)));
		}
		// A cost that cannot be valued shares nothing out: none of the driver's lines is written.
		if (DriverFallito(aDriver))
			return;
		// Each line shares by its own measures: the targets' raised by that line's increments, and
		// the driver's total of them.
		Kvz_TRDriversIncrementi incrementi(this);
		for (size_t c = 0; c < costi.size(); ++c)
		{
			std::vector<std::unique_ptr<TKvzDriversModelli>> misurati;
			std::fill(std::begin(m_TotaliDriver), std::end(m_TotaliDriver), 0.0);
			for (const auto& pTarget : target)
			{
				double misure[13];
				MisureDellaLinea(incrementi, *pTarget, *costi[c], misure);
				auto& t = *misurati.emplace_back(std::make_unique<TKvzDriversModelli>(FALSE));
				t = *pTarget;
				for (int m = m_DalMese; m <= m_Mese; ++m)
				{
					t.f_Val[m - 1] = misure[m];
					m_TotaliDriver[m] += misure[m];
				}
			}
			SvuotaRisultati();
			for (const auto& p : mesiDi[c])
				m_Risultati.Add(CopiaMese(*p).release());
			DiciCostoNonRipartito(aDriver, *costi[c]);
			for (const auto& pMisurato : misurati)
			{
				TKvzDriversModelli& t = *pMisurato;
				RipartisciCosto(t, *costi[c]);
				m_CodiceDitta = t.f_Ditta;
				if (IsDittaCorrente(t.f_Ditta))
					ScriviValori(t, *costi[c], FALSE);
				else if (ConnectDB())
					for (int m = m_DalMese; m <= m_Mese; ++m)
						ScriviValori_Ext(t, *costi[c], m, FALSE);
			}
		}
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::CalcolaCosti");
	}
}

// ---- following phase ---------------------------------------------------------------------------------

void Kvz_CRiclassificPianoBaseDoc::CalcolaModelloFaseSuccessiva(const DataStr& aDriver)
{
	try
	{
		const auto target = LeggiTarget(aDriver);
		for (const auto& pTarget : target)
		{
			if (IsAborted() || DriverFallito(aDriver))
				break;
			m_CodiceDitta = pTarget->f_Ditta;
			if (IsDittaCorrente(pTarget->f_Ditta))
				LeggeModelloRiclassificazione(*pTarget);
			else if (ConnectDB())
				LeggeModelloRiclassificazione_Ext(*pTarget);
		}
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::CalcolaModelloFaseSuccessiva");
	}
}

void Kvz_CRiclassificPianoBaseDoc::LeggeModelloRiclassificazione(const TKvzDriversModelli& target)
{
	try
	{
		std::vector<std::unique_ptr<Kvz_TEnhRiclassificazioneRighe>> righe;
		Kvz_TEnhRiclassificazioneRighe rec;
		PerOgniRigaFaseSuccessiva(rec, GetReadOnlySqlSession(), this, target, [&] { righe.push_back(NuovaCopia(rec)); });
		CalcolaRigheFaseSuccessiva(target, righe, FALSE);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::LeggeModelloRiclassificazione");
	}
}

void Kvz_CRiclassificPianoBaseDoc::LeggeModelloRiclassificazione_Ext(const TKvzDriversModelli& target)
{
	try
	{
		m_CodiceDitta = target.f_Ditta;
		if (!ConnectDB())
			return;
		std::vector<std::unique_ptr<Kvz_TEnhRiclassificazioneRighe>> righe;
		Kvz_TModRiclassRighe_Ext rec(m_pConnInUso);
		PerOgniRigaFaseSuccessiva(rec, SessioneLettura(), this, target, [&] {
			// The driver's year and code stand as the row's: the job split of this company is
			// not the other one's.
			auto p = std::make_unique<Kvz_TEnhRiclassificazioneRighe>();
			p->f_Esercizio = target.f_Esercizio;
			p->f_ModelloRiclassific = target.f_ModelloDrivers;
			p->f_CodRiclassificato = rec.f_CodRiclassificato;
			p->f_Descrizione = rec.f_Descrizione;
			p->f_Formula = rec.f_Formula;
			p->f_Posizione = rec.f_Posizione;
			p->f_TipoRiga = DataEnum(Grezzo(rec.f_TipoRiga));
			p->f_TipoCalcolo = DataEnum(Grezzo(rec.f_TipoCalcolo));
			righe.push_back(std::move(p));
		});
		CalcolaRigheFaseSuccessiva(target, righe, TRUE);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "Kvz_CRiclassificPianoBaseDoc::LeggeModelloRiclassificazione_Ext");
	}
}

// The kind-9 rows of one target, each valued by an engine of the target and written.
void Kvz_CRiclassificPianoBaseDoc::CalcolaRigheFaseSuccessiva(
	const TKvzDriversModelli& target, std::vector<std::unique_ptr<Kvz_TEnhRiclassificazioneRighe>>& righe,
	BOOL bEsterna)
{
	if (righe.empty())
		return;
	MotoreInUso pMotore(*this);
	pMotore->AttachModello(target.f_ModelloRiclassific);
	pMotore->AttachEsercizio(target.f_EsercizioRiclassific);
	for (auto& pRiga : righe)
	{
		if (IsAborted() || DriverFallito(m_ModelloDriversCorrente))
			break;
		pMotore->AttachDefault(pRiga->f_Esercizio, m_DalMese, m_Mese, target.f_ModelloRiclassific, m_TipoDato,
							   pRiga->f_TipoRiga);
		m_strCosaInCorso = CString::Formatted("modello %s riga %s", target.f_ModelloRiclassific.GetString().GetString(),
											  pRiga->f_CodRiclassificato.GetString().GetString());
		CalcolaRigaFaseSuccessiva(*pRiga);
		if (DriverFallito(m_ModelloDriversCorrente))
			break;
		if (bEsterna)
			ScriviValoriFaseSuccessiva_Ext(target, pRiga->f_CodRiclassificato);
		else
			ScriviValoriFaseSuccessiva(target, pRiga->f_CodRiclassificato);
	}
}

void Kvz_CRiclassificPianoBaseDoc::CalcolaRigaFaseSuccessiva(Kvz_TEnhRiclassificazioneRighe& riga)
{
	ValutaRiga(riga, TRUE);
}

void Kvz_CRiclassificPianoBaseDoc::ValoriDeiMesi(double (&valori)[13]) const
{
	std::fill(std::begin(valori), std::end(valori), 0.0);
	for (int i = 0; i < m_Risultati.GetSize(); ++i)
	{
		const Kvz_TEnhRiclassificazioneRighe* p = m_Risultati.GetAt(i);
		const int m = p->l_Mese.GetValue();
		if (m >= 1 && m <= 12)
			valori[m] = p->l_Valore.GetValue();
	}
}

// The row's values replace the stored ones (shares add up, these do not).
void Kvz_CRiclassificPianoBaseDoc::ScriviFaseSuccessiva(const TKvzDriversModelli& target, const DataStr& aCodice,
														 const char* szMetodo)
{
	try
	{
		double valori[13];
		ValoriDeiMesi(valori);
		ScriviCodice(target, aCodice, valori, m_DalMese, m_Mese, Scrittura::Sostituisci);
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, szMetodo);
	}
}

void Kvz_CRiclassificPianoBaseDoc::ScriviValoriFaseSuccessiva(const TKvzDriversModelli& target, const DataStr& aCodice)
{
	if (IsDittaCorrente(target.f_Ditta))
		ScriviFaseSuccessiva(target, aCodice, "Kvz_CRiclassificPianoBaseDoc::ScriviValoriFaseSuccessiva");
}

void Kvz_CRiclassificPianoBaseDoc::ScriviValoriFaseSuccessiva_Ext(const TKvzDriversModelli& target,
																  const DataStr& aCodice)
{
	if (!IsDittaCorrente(target.f_Ditta))
		ScriviFaseSuccessiva(target, aCodice, "Kvz_CRiclassificPianoBaseDoc::ScriviValoriFaseSuccessiva_Ext");
}
