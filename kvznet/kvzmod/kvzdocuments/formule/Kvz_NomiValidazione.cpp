#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"

#include <algorithm>
#include <exception>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaErrori.h"
#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvparser/Expression.h"

namespace {
const char* const kSource = "MngFormula";

// The query of every row of the year and model, in name order.
template <class Rec>
void Definisci(SqlTable& table, Rec& rec, DataStr Rec::*pNome, const DataInt& aEsercizio, const DataStr& aModello)
{
	table.Open(FALSE, FALSE, TRUE);
	table.SelectAll();
	table.AddParam("p25", rec.f_Esercizio);
	table.AddFilterColumn(rec.f_Esercizio);
	table.AddParam("p23", rec.f_ModelloRiclassific);
	table.AddFilterColumn(rec.f_ModelloRiclassific);
	table.AddSortColumn(rec.*pNome);
	table.SetParamValue("p25", aEsercizio);
	table.SetParamValue("p23", aModello);
}

// A table's query defined, for reading it together with others.
struct Lettura
{
	std::unique_ptr<SqlRecord> pRec;
	std::unique_ptr<SqlTable> pTable;
};

template <class Rec>
Lettura DaLeggere(DataStr Rec::*pNome, const DataInt& aEsercizio, const DataStr& aModello)
{
	Lettura l;
	auto pRec = std::make_unique<Rec>();
	l.pTable = std::make_unique<SqlTable>(pRec.get(), AfxGetDefaultSqlSession());
	Definisci(*l.pTable, *pRec, pNome, aEsercizio, aModello);
	l.pRec = std::move(pRec);
	return l;
}

// Every row of the year and model, in name order (what the name-by-name lookups would find),
// and each one by the key its name is found by.
template <class Rec>
void LeggiRighe(std::vector<std::unique_ptr<SqlRecord>>& righe, std::map<std::string, const SqlRecord*>& indice,
				std::vector<CString>& nomi, DataStr Rec::*pNome, bool bEsatto, const DataInt& aEsercizio,
				const DataStr& aModello)
{
	Rec rec;
	SqlTable table(&rec, AfxGetDefaultSqlSession());
	Definisci(table, rec, pNome, aEsercizio, aModello);
	for (table.Query(); !table.IsEOF(); table.MoveNext())
	{
		const CString& nome = (rec.*pNome).GetString();
		righe.emplace_back(rec.Clone());
		nomi.push_back(nome);
		indice.emplace(bEsatto ? nome.str() : Kvz_NomiValidazione::Chiave(nome), righe.back().get());
	}
	table.Close();
}
}  // namespace

bool Kvz_SoloAscii(const CString& testo)
{
	for (char c : testo.str())
		if (static_cast<unsigned char>(c) >= 0x80)
			return false;
	return true;
}

int Kvz_ConfrontaComeDatabase(const CString& a, const CString& b)
{
	const std::string& x = a.str();
	const std::string& y = b.str();
	auto piccola = [](char c) {
		const auto u = static_cast<unsigned char>(c);
		return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u;
	};
	for (size_t i = 0; i < x.size() && i < y.size(); ++i)
		if (piccola(x[i]) != piccola(y[i]))
			return piccola(x[i]) < piccola(y[i]) ? -1 : 1;
	return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

namespace {
// The order the database lists names in (for a name of ASCII characters alone, whatever the
// server folds beyond them).
bool PrimaNelDatabase(const CString& a, const CString& b)
{
	return Kvz_ConfrontaComeDatabase(a, b) < 0;
}
}  // namespace

Kvz_NomiValidazione::Kvz_NomiValidazione()
{
	AfxAddTableInsertListener(this);
}

Kvz_NomiValidazione::~Kvz_NomiValidazione()
{
	AfxRemoveTableInsertListener(this);
}

template <class Rec>
bool Kvz_NomiValidazione::Inserisci(Tabella& t, const SqlRecord& row, DataStr Rec::*pNome, bool bEsatto)
{
	const auto* pRiga = dynamic_cast<const Rec*>(&row);
	if (!pRiga || pRiga->GetColumnCount() != Rec().GetColumnCount())
		return false;
	// Another year's or model's row leaves the table as it was; the database compares the codes
	// without regard to ASCII case (beyond ASCII a server may fold more: such a text is read again).
	const CString modello = pRiga->f_ModelloRiclassific.GetString();
	if (pRiga->f_Esercizio.GetValue() != m_nEsercizio)
		return true;
	if (Chiave(modello) != Chiave(m_strModello))
		return Kvz_SoloAscii(modello) && Kvz_SoloAscii(m_strModello);
	const CString nome = (pRiga->*pNome).GetString();
	if (!Kvz_SoloAscii(nome))
		return false;
	const std::string chiave = bEsatto ? nome.str() : Chiave(nome);
	if (t.indice.count(chiave))
		return false;  // not what the database holds: read it again
	auto pos = std::lower_bound(t.nomi.begin(), t.nomi.end(), nome, PrimaNelDatabase);
	const auto n = pos - t.nomi.begin();
	t.nomi.insert(pos, nome);
	auto it = t.righe.insert(t.righe.begin() + n, std::unique_ptr<SqlRecord>(row.Clone()));
	t.indice.emplace(chiave, it->get());
	return true;
}

void Kvz_NomiValidazione::OnRowInserted(const CString& table, const plv::db::Connection& handle, const SqlRecord& row,
										std::uint64_t before)
{
	if (!m_bValido || m_pConnessione != AfxGetDefaultSqlConnection())
		return;
	for (int q = 0; q < N_TABELLE; ++q)
	{
		const auto quale = static_cast<QualeTabella>(q);
		Tabella& t = m_Tabelle[q];
		if (!t.bLetta || t.nCambi != before || NomeTabella(quale).CompareNoCase(table) != 0)
			continue;
		try
		{
			// Only what the reading would now see: the handle read on, nothing else changed since.
			SqlSession* pSessione = AfxGetDefaultSqlSession();
			if (!pSessione || &pSessione->Db() != &handle ||
				AfxGetTableChanges(table, handle) != before + 1)
				continue;
		}
		catch (const std::exception&)
		{
			continue;
		}
		bool bFatto = false;
		switch (quale)
		{
		case SIMBOLI: bFatto = Inserisci(t, row, &Kvz_TAnagSimboli::f_NomeSimbolo, false); break;
		case MACRO: bFatto = Inserisci(t, row, &Kvz_TAnagMacro::f_NomeMacro, true); break;
		case RICLASSIFIC: bFatto = Inserisci(t, row, &Kvz_TSimboliCodiciRiclass::f_NomeSimbolo, false); break;
		case PIANOBASE: bFatto = Inserisci(t, row, &Kvz_TSimboliPianoBase::f_NomeSimbolo, false); break;
		case EXTRACONT: bFatto = Inserisci(t, row, &Kvz_TSimboliCodiciExtracont::f_NomeSimbolo, false); break;
		case OUTPUT: bFatto = Inserisci(t, row, &Kvz_TSimboliOutputRiclass::f_NomeSimbolo, false); break;
		default: break;
		}
		if (bFatto)
			t.nCambi = before + 1;
	}
}

template <class Rec>
void Kvz_NomiValidazione::Righe(Tabella& t, DataStr Rec::*pNome, bool bEsatto, const DataInt& aEsercizio,
								const DataStr& aModello)
{
	LeggiRighe(t.righe, t.indice, t.nomi, pNome, bEsatto, aEsercizio, aModello);
}

std::string Kvz_NomiValidazione::Chiave(const CString& strNome)
{
	return Kvz_New_MngFormula::ChiaveTesto(strNome).str();
}

const CString& Kvz_NomiValidazione::NomeTabella(QualeTabella quale)
{
	static const CString nomi[N_TABELLE] = {
		Kvz_TAnagSimboli().GetTableName(),			  Kvz_TAnagMacro().GetTableName(),
		Kvz_TSimboliCodiciRiclass().GetTableName(),	  Kvz_TSimboliPianoBase().GetTableName(),
		Kvz_TSimboliCodiciExtracont().GetTableName(), Kvz_TSimboliOutputRiclass().GetTableName()};
	return nomi[quale];
}

void Kvz_NomiValidazione::Svuota()
{
	m_bValido = false;
	for (Tabella& t : m_Tabelle)
		t = Tabella();
}

void Kvz_NomiValidazione::LeggiInsieme(QualeTabella quale, const DataInt& aEsercizio, const DataStr& aModello)
{
	try
	{
		SqlSession* pSessione = AfxGetDefaultSqlSession();
		if (!pSessione)
			return;
		std::vector<Lettura> letture;
		for (int q = 0; q < N_TABELLE; ++q)
		{
			const Tabella& altra = m_Tabelle[q];
			if (q != quale && (!m_bRichiesta[q] || m_bInArrivo[q] ||
							   (altra.bLetta && altra.nCambi == AfxGetTableChanges(NomeTabella(static_cast<QualeTabella>(q)),
																				   pSessione->Db()))))
				continue;
			switch (q)
			{
			case SIMBOLI: letture.push_back(DaLeggere(&Kvz_TAnagSimboli::f_NomeSimbolo, aEsercizio, aModello)); break;
			case MACRO: letture.push_back(DaLeggere(&Kvz_TAnagMacro::f_NomeMacro, aEsercizio, aModello)); break;
			case RICLASSIFIC:
				letture.push_back(DaLeggere(&Kvz_TSimboliCodiciRiclass::f_NomeSimbolo, aEsercizio, aModello));
				break;
			case PIANOBASE: letture.push_back(DaLeggere(&Kvz_TSimboliPianoBase::f_NomeSimbolo, aEsercizio, aModello)); break;
			case EXTRACONT:
				letture.push_back(DaLeggere(&Kvz_TSimboliCodiciExtracont::f_NomeSimbolo, aEsercizio, aModello));
				break;
			case OUTPUT:
				letture.push_back(DaLeggere(&Kvz_TSimboliOutputRiclass::f_NomeSimbolo, aEsercizio, aModello));
				break;
			default: break;
			}
		}
		std::vector<SqlTable*> tables;
		for (const Lettura& l : letture)
			tables.push_back(l.pTable.get());
		if (tables.size() < 2)
			return;
		// What fails the transaction (a write sent before) is raised to the reading asked for.
		SqlTable::ReadTogether(tables);
		for (int q = 0; q < N_TABELLE; ++q)
			m_bInArrivo[q] = q != quale && m_bRichiesta[q];
	}
	catch (const SqlException&)
	{
		throw;
	}
	catch (const std::exception&)
	{
		// Each table's own reading says what went wrong.
	}
}

Kvz_NomiValidazione::Tabella* Kvz_NomiValidazione::Leggi(QualeTabella quale, const DataInt& aEsercizio,
														  const DataStr& aModello, const char* method)
{
	SqlConnection* pConnessione = AfxGetDefaultSqlConnection();
	if (!m_bValido || m_nEsercizio != aEsercizio.GetValue() || m_strModello != aModello.GetString() ||
		m_pConnessione != pConnessione || (pConnessione && m_strDatabase != pConnessione->GetDatabasePath()))
	{
		// A table asked for before a Svuota is asked for again after it, another year's or model's not.
		if (m_nEsercizio != aEsercizio.GetValue() || m_strModello != aModello.GetString() ||
			m_pConnessione != pConnessione)
			std::fill(std::begin(m_bRichiesta), std::end(m_bRichiesta), false);
		std::fill(std::begin(m_bInArrivo), std::end(m_bInArrivo), false);
		Svuota();
		m_bValido = true;
		m_nEsercizio = aEsercizio.GetValue();
		m_strModello = aModello.GetString();
		m_pConnessione = pConnessione;
		m_strDatabase = pConnessione ? pConnessione->GetDatabasePath() : CString();
	}
	Tabella& t = m_Tabelle[quale];
	// What the process wrote since into another table leaves this one as it was read.
	std::uint64_t nCambi = 0;
	try
	{
		if (SqlSession* pSessione = AfxGetDefaultSqlSession())
			nCambi = AfxGetTableChanges(NomeTabella(quale), pSessione->Db());
	}
	catch (const std::exception&)
	{
		t = Tabella();  // no database to read: the reading below says so
	}
	if (t.bLetta && t.nCambi == nCambi)
		return &t;
	m_bRichiesta[quale] = true;
	t = Tabella();
	t.nCambi = nCambi;
	try
	{
		if (m_bInArrivo[quale])
			m_bInArrivo[quale] = false;  // its rows were read with another table's
		else
			LeggiInsieme(quale, aEsercizio, aModello);
		switch (quale)
		{
		case SIMBOLI: Righe(t, &Kvz_TAnagSimboli::f_NomeSimbolo, false, aEsercizio, aModello); break;
		// Macro names are matched exactly: two that differ in case alone are two macros.
		case MACRO: Righe(t, &Kvz_TAnagMacro::f_NomeMacro, true, aEsercizio, aModello); break;
		case RICLASSIFIC: Righe(t, &Kvz_TSimboliCodiciRiclass::f_NomeSimbolo, false, aEsercizio, aModello); break;
		case PIANOBASE: Righe(t, &Kvz_TSimboliPianoBase::f_NomeSimbolo, false, aEsercizio, aModello); break;
		case EXTRACONT: Righe(t, &Kvz_TSimboliCodiciExtracont::f_NomeSimbolo, false, aEsercizio, aModello); break;
		case OUTPUT: Righe(t, &Kvz_TSimboliOutputRiclass::f_NomeSimbolo, false, aEsercizio, aModello); break;
		default: break;
		}
	}
	catch (const std::exception& e)
	{
		// The rows read so far stay in the table for the names, but nothing is answered from it.
		MostraErroreSql(e, method, kSource);
		return nullptr;
	}
	t.bLetta = true;
	return &t;
}

void Kvz_NomiValidazione::AggiungiNomi(ErpSymTable& table, const DataInt& aEsercizio, const DataStr& aModello,
									   const char* method)
{
	const Tabella* pSimboli = Leggi(SIMBOLI, aEsercizio, aModello, method);
	for (const CString& nome : m_Tabelle[SIMBOLI].nomi)
		table.Add("_" + nome, DataType::Double);
	// After a failure the others count as unknown.
	if (!pSimboli || !Leggi(MACRO, aEsercizio, aModello, method))
		return;
	for (const CString& nome : m_Tabelle[MACRO].nomi)
		table.Add("__" + nome, DataType::Double);
}

Kvz_NomiValidazione::Esito Kvz_NomiValidazione::Simbolo(const DataInt& aEsercizio, const DataStr& aModello,
														 const CString& strNome, bool bEsatto,
														 const Kvz_TAnagSimboli*& pRiga)
{
	pRiga = nullptr;
	if (strNome.IsEmpty())
		return ASSENTE;
	Tabella* p = Leggi(SIMBOLI, aEsercizio, aModello, "Kvz_NomiValidazione::Simbolo");
	if (!p)
		return NON_LETTO;
	auto it = p->indice.find(Chiave(strNome));
	if (it == p->indice.end())
		return ASSENTE;
	const auto* pTrovata = static_cast<const Kvz_TAnagSimboli*>(it->second);
	if (bEsatto && pTrovata->f_NomeSimbolo.GetString() != strNome)
		return ASSENTE;
	pRiga = pTrovata;
	return TROVATO;
}

Kvz_NomiValidazione::Esito Kvz_NomiValidazione::Macro(const DataInt& aEsercizio, const DataStr& aModello,
													   const CString& strNome, CString& strFormula)
{
	if (strNome.IsEmpty())
		return ASSENTE;
	Tabella* p = Leggi(MACRO, aEsercizio, aModello, "Kvz_NomiValidazione::Macro");
	if (!p)
		return NON_LETTO;
	auto it = p->indice.find(strNome.str());
	if (it == p->indice.end())
		return ASSENTE;
	strFormula = static_cast<const Kvz_TAnagMacro*>(it->second)->f_Formula.GetString();
	return TROVATO;
}
