// Other companies' databases: one connection per company for the whole evaluation, opened from
// its registry row, and the reads a symbol of another company makes there (its definition,
// its formulas, whether its model, code or results exist).
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaErrori.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaCursore.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_SintassiFormula.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <string_view>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAziende.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabili.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodiciRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "platform/plvges/CAbstractFormDoc.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgeneric/StackSpace.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvparser/Expression.h"

using namespace kvz_formula;

namespace {
const char* const kSource = "MngFormula";
// The message type of the engine's messages in the caller's list.
const int kTipoMessaggio = 2;
}  // namespace

// Bundles one record per table of the other company with the cursor that reads into it. The cursor
// pointers are declared after the records, so they are destroyed first, before the records they
// are bound to.
struct Kvz_New_External::Cursori
{
	// Binds each record to the other company's connection. The cursors stay empty until
	// ApriCursore first needs them.
	explicit Cursori(SqlConnection* pConn)
		: anagrafica(pConn), righe(pConn), extracont(pConn), output(pConn), risultati(pConn)
	{
	}
	Kvz_TAnagSimboli_Ext anagrafica;
	Kvz_TModRiclassRighe_Ext righe;
	Kvz_TCodExtracont_Ext extracont;
	Kvz_TSimboliOutputRiclass_Ext output;
	Kvz_TRiclassificato_Ext risultati;
	// Each cursor is created on its first use and kept open for later calls on the same record.
	// The destructor closes those that are open.
	std::unique_ptr<SqlTable> pAnagrafica, pRighe, pExtracont, pOutput, pRisultati;
};

// Builds the object without any company registry, so it opens no connection here.
Kvz_New_External::Kvz_New_External(CAbstractFormDoc* pDoc) : m_pDoc(pDoc)
{
	ASSERT_RELEASE_FAILED("0", "Kvz_New_External::Kvz_New_External", kSource);
}

// Opens the connection to company aAzienda from its row in pAziende. Only after the connection
// opens are the cursors built, so a null m_pCursori makes every cursor-based read below return its
// empty answer (FALSE, "" or all zeros).
Kvz_New_External::Kvz_New_External(Kvz_TRAziende* pAziende, const DataStr& aAzienda, CAbstractFormDoc* pDoc,
								   CMessages* pMessages)
	: m_pDoc(pDoc)
{
	// Errors go to the caller's list with the engine's message type. Without a list they are shown
	// in a message box.
	auto messaggio = [&](const CString& testo) {
		if (pMessages)
			pMessages->Add(testo, kTipoMessaggio);
		else
			AfxMessageBox(testo);
	};
	// A missing registry is reported with the same text as a company that is not in it.
	if (!pAziende)
	{
		messaggio(CString::Formatted(AfxLoadSourceString("Azienda %s non censita.", kSource),
									 aAzienda.GetString().GetString()));
		return;
	}
	// 30 is the timeout written into the connection string.
	m_pConnection = ApriConnessione(*pAziende, aAzienda, 30, messaggio);
	if (!m_pConnection)
		return;
	m_pCursori = std::make_unique<Cursori>(m_pConnection);
}

// Tears down in dependency order: the query cursors first, then the tables opened by ApriCursore,
// then the records, and the connection last, because everything before it runs on it.
Kvz_New_External::~Kvz_New_External()
{
	m_Query.clear();  // before the connection they run on
	if (m_pCursori)
	{
		// Only the tables ApriCursore created are non-null. Those that were never used are
		// skipped.
		for (auto* p : {&m_pCursori->pAnagrafica, &m_pCursori->pRighe, &m_pCursori->pExtracont, &m_pCursori->pOutput,
						&m_pCursori->pRisultati})
			if (*p && (*p)->IsOpen())
				(*p)->Close();
		m_pCursori.reset();
	}
	// The connection is handed back to the OLE DB manager that made it in ApriConnessione.
	if (m_pConnection)
		AfxGetOleDbMng()->CloseConnection(m_pConnection);
}

// Finds the company's registry row and builds a connection string from its server, data source,
// user, password and nTimeout. It then asks the OLE DB manager for a new connection. Each failure
// is reported through messaggio and yields nullptr, so the caller only checks the pointer.
SqlConnection* Kvz_New_External::ApriConnessione(Kvz_TRAziende& aziende, const DataStr& aAzienda, int nTimeout,
												 const std::function<void(const CString&)>& messaggio)
{
	// A company not in the register is said so: another company's row is never used for it.
	if (aAzienda.IsEmpty() || aziende.FindRecord(aAzienda) != TableReader::FOUND)
	{
		messaggio(CString::Formatted(AfxLoadSourceString("Azienda %s non censita.", kSource),
									 aAzienda.GetString().GetString()));
		return nullptr;
	}
	// After FOUND the registry's current record is the company's own row.
	const Kvz_TAziende& r = *aziende.GetRecord();
	const CString stringa = StringaConnessione(r.f_Server.GetString(), r.f_DataSource.GetString(),
											   r.f_UserID.GetString(), r.f_Password.GetString(), nTimeout);
	// A null pointer means the manager could not connect. The reason is not passed on.
	SqlConnection* pConn = AfxGetOleDbMng()->MakeNewConnection(stringa, 0, 0, 0, _T(""), nullptr);
	// The manager's reason may quote the connection data: the password stays out of it.
	if (!pConn)
		messaggio(CString::Formatted(AfxLoadSourceString("Connessione al database esterno %s fallita.", kSource),
									 aAzienda.GetString().GetString()));
	// The caller owns the connection: the destructor closes it through CloseConnection.
	return pConn;
}

// Delegates entirely to COleDbManager::BuildConnectionString.
CString Kvz_New_External::StringaConnessione(const CString& strServer, const CString& strDatabase,
											 const CString& strUtente, const CString& strPassword, int nTimeout)
{
	return COleDbManager::BuildConnectionString(strServer, strDatabase, strUtente, strPassword, nTimeout);
}

namespace {
// A cursor over the other company's table, filtered by equality on the given columns
// (parameter name and column), opened at its first use.
SqlTable& ApriCursore(std::unique_ptr<SqlTable>& pTable, SqlRecord& rec, SqlConnection* pConn,
				  std::initializer_list<std::pair<LPCTSTR, DataObj*>> filtri)
{
	// Only the first call creates, opens and filters the table. Later calls return it as it is and
	// ignore filtri, so every caller sharing a cursor must pass the same filters. RigaEsiste and
	// FormulaRiclassificato both use p18, p27 and p28 on righe.
	if (!pTable)
	{
		pTable = std::make_unique<SqlTable>(&rec, pConn->GetDefaultSqlSession());
		pTable->Open(FALSE, FALSE, TRUE);
		pTable->SelectAll();
		for (auto& [param, col] : filtri)
		{
			pTable->AddParam(param, *col);
			pTable->AddFilterColumn(*col);
		}
	}
	// The caller then sets each parameter and runs Query. That repositions the shared record.
	return *pTable;
}
}  // namespace

// Reads the other company's registry row of the symbol by year, model and name into riga. Returns
// FALSE with no cursors or no row.
BOOL Kvz_New_External::CercaSimbolo(const DataInt& aEsercizio, const DataStr& aModello, const DataStr& aNome,
									Kvz_TAnagSimboli& riga)
{
	if (!m_pCursori)
		return FALSE;
	auto& r = m_pCursori->anagrafica;
	SqlTable& t = ApriCursore(m_pCursori->pAnagrafica, r, m_pConnection,
						  {{"p18", &r.f_Esercizio}, {"p27", &r.f_ModelloRiclassific}, {"p32", &r.f_NomeSimbolo}});
	t.SetParamValue("p18", aEsercizio);
	t.SetParamValue("p27", aModello);
	t.SetParamValue("p32", aNome);
	t.Query();
	// The row the query returned is taken only if its name compares equal to aNome as a CString. A
	// row the database matched by any looser comparison is rejected.
	if (t.IsEOF() || r.f_NomeSimbolo.GetString() != aNome.GetString())
		return FALSE;
	riga.f_Esercizio = r.f_Esercizio;
	riga.f_ModelloRiclassific = r.f_ModelloRiclassific;
	riga.f_NomeSimbolo = r.f_NomeSimbolo;
	riga.f_TipoSimbolo = DataEnum(static_cast<DWORD>(r.f_TipoSimbolo.GetValue()));
	riga.f_DataCreazione = r.f_DataCreazione;
	riga.f_DataUltModifica = r.f_DataUltModifica;
	riga.f_UsaAziendaEsterna = r.f_UsaAziendaEsterna;
	riga.f_Azienda = r.f_Azienda;
	return TRUE;
}

// Reads the model row of aCodice by year and model. FormulaDellaRiga picks the formula from it by
// number and budget kind.
CString Kvz_New_External::FormulaRiclassificato(const DataInt& aEsercizio, const DataStr& aModello,
												const DataStr& aCodice, const DataInt& aNumero, const DataBool& bBudget,
												const DataEnum& aTipoBudget)
{
	if (!m_pCursori)
		return "";
	auto& r = m_pCursori->righe;
	SqlTable& t = ApriCursore(m_pCursori->pRighe, r, m_pConnection,
						  {{"p18", &r.f_Esercizio}, {"p27", &r.f_ModelloRiclassific}, {"p28", &r.f_CodRiclassificato}});
	t.SetParamValue("p18", aEsercizio);
	t.SetParamValue("p27", aModello);
	t.SetParamValue("p28", aCodice);
	t.Query();
	// A code with no row is the formula "0", while an unreachable company gives "". Callers can
	// tell the two apart.
	if (t.IsEOF())
		return "0";
	return FormulaDellaRiga(r, aNumero.GetValue(), bBudget, aTipoBudget);
}

// Reads the extra-accounting code's row for one year and month, then takes formula number aNumero
// from it through FormulaNumero.
CString Kvz_New_External::FormulaExtracontabile(const DataInt& aEsercizio, const DataInt& aMese, const DataStr& aCodice,
												const DataInt& aNumero)
{
	if (!m_pCursori)
		return "";
	auto& r = m_pCursori->extracont;
	SqlTable& t = ApriCursore(m_pCursori->pExtracont, r, m_pConnection,
						  {{"p18", &r.f_Esercizio}, {"p26", &r.f_CodExtracont}, {"p22", &r.f_Mese}});
	t.SetParamValue("p18", aEsercizio);
	t.SetParamValue("p26", aCodice);
	t.SetParamValue("p22", aMese);
	t.Query();
	if (t.IsEOF())
		return "0";
	return FormulaNumero(r, aNumero.GetValue());
}

// Copies the output symbol's definition field by field into def. Unlike CercaSimbolo, it does not
// check the name again.
BOOL Kvz_New_External::CercaSimboloRisultato(const DataInt& aEsercizio, const DataStr& aModello, const DataStr& aNome,
											 Kvz_TSimboliOutputRiclass& def)
{
	if (!m_pCursori)
		return FALSE;
	auto& r = m_pCursori->output;
	SqlTable& t = ApriCursore(m_pCursori->pOutput, r, m_pConnection,
						  {{"p18", &r.f_Esercizio}, {"p27", &r.f_ModelloRiclassific}, {"p32", &r.f_NomeSimbolo}});
	t.SetParamValue("p18", aEsercizio);
	t.SetParamValue("p27", aModello);
	t.SetParamValue("p32", aNome);
	t.Query();
	if (t.IsEOF())
		return FALSE;
	def.f_Esercizio = r.f_Esercizio;
	def.f_ModelloRiclassific = r.f_ModelloRiclassific;
	def.f_NomeSimbolo = r.f_NomeSimbolo;
	def.f_Annotazioni = r.f_Annotazioni;
	def.f_ValoreEsConst = r.f_ValoreEsConst;
	def.f_ValoreEsSymb = r.f_ValoreEsSymb;
	def.f_ValoreEs = r.f_ValoreEs;
	def.f_ValoreMeseConst = r.f_ValoreMeseConst;
	def.f_ValoreMeseSymb = r.f_ValoreMeseSymb;
	def.f_ValoreMese = r.f_ValoreMese;
	def.f_ValoreModello = r.f_ValoreModello;
	def.f_ValoreCodice = r.f_ValoreCodice;
	def.f_ValoreCodiceA = r.f_ValoreCodiceA;
	def.f_AggregFunction = DataEnum(static_cast<DWORD>(r.f_AggregFunction.GetValue()));
	def.f_TipoDatoPBase = DataEnum(static_cast<DWORD>(r.f_TipoDatoPBase.GetValue()));
	def.f_ValoreDalBudget = r.f_ValoreDalBudget;
	def.f_TipoBudget = DataEnum(static_cast<DWORD>(r.f_TipoBudget.GetValue()));
	def.f_ValoreDaUsare = r.f_ValoreDaUsare;
	return TRUE;
}

namespace {
// Whether a table of another company has a row of the year with that value in the column (by
// default the model's), and of the data kind when one is given (results).
template <class Rec>
bool HaRigheDelModello(SqlConnection* pConn, const DataInt& aEsercizio, const DataStr& aValore,
					   DataStr Rec::*pColonna = &Rec::f_ModelloRiclassific, const DataObj* pTipoDato = nullptr)
{
	// Uses its own short-lived table, closed before returning, rather than the cached cursors.
	// Only the filtered column is selected, since only the presence of a row matters.
	Rec r(pConn);
	SqlTable t(&r, pConn->GetDefaultSqlSession());
	t.Open(FALSE, FALSE, TRUE);
	t.Select(r.*pColonna);
	t.AddParam("p1", r.f_Esercizio);
	t.AddFilterColumn(r.f_Esercizio);
	t.AddParam("p2", r.*pColonna);
	t.AddFilterColumn(r.*pColonna);
	// Only record types that have f_TipoDatoPianoBase get the data-kind filter. For the others
	// pTipoDato is ignored at compile time.
	if constexpr (requires { r.f_TipoDatoPianoBase; })
		if (pTipoDato)
		{
			t.AddParam("p3", r.f_TipoDatoPianoBase);
			t.AddFilterColumn(r.f_TipoDatoPianoBase);
			t.SetParamValue("p3", *pTipoDato);
		}
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aValore);
	t.Query();
	// Read before Close, while the table still holds its position.
	const bool bRighe = !t.IsEOF();
	t.Close();
	return bRighe;
}
}  // namespace

// Caches in m_Esistenti under "M", the year and the model, joined by \x1f. The separator keeps
// year 1 with model "23X" apart from year 12 with model "3X", which would otherwise both read
// "123X". The prefix letter keeps model, code and results answers apart in the one map.
BOOL Kvz_New_External::ModelloEsiste(const DataInt& aEsercizio, const DataStr& aModello)
{
	if (!m_pConnection)
		return FALSE;
	const CString chiave = CString::Formatted("M\x1f%d\x1f%s", aEsercizio.GetValue(), aModello.GetString().GetString());
	if (auto it = m_Esistenti.find(chiave); it != m_Esistenti.end())
		return it->second;
	// Its header, or what is left of it there: its rows or its results.
	const bool bEsiste = HaRigheDelModello<Kvz_TModRiclassTeste_Ext>(m_pConnection, aEsercizio, aModello) ||
						 HaRigheDelModello<Kvz_TModRiclassRighe_Ext>(m_pConnection, aEsercizio, aModello) ||
						 HaRigheDelModello<Kvz_TRiclassificato_Ext>(m_pConnection, aEsercizio, aModello);
	// False answers are cached too, so a missing model is queried only once for the life of this
	// object.
	m_Esistenti.emplace(chiave, bEsiste);
	return bEsiste;
}

// Shares the righe cursor with FormulaRiclassificato and queries it again, so its record now holds
// this code's row. This answer is not cached.
BOOL Kvz_New_External::RigaEsiste(const DataInt& aEsercizio, const DataStr& aModello, const DataStr& aCodice)
{
	if (!m_pCursori)
		return FALSE;
	auto& r = m_pCursori->righe;
	SqlTable& t = ApriCursore(m_pCursori->pRighe, r, m_pConnection,
						  {{"p18", &r.f_Esercizio}, {"p27", &r.f_ModelloRiclassific}, {"p28", &r.f_CodRiclassificato}});
	t.SetParamValue("p18", aEsercizio);
	t.SetParamValue("p27", aModello);
	t.SetParamValue("p28", aCodice);
	t.Query();
	return !t.IsEOF();
}

// Cached like ModelloEsiste, under "E". The filter is on the code column instead of the model.
BOOL Kvz_New_External::CodiceExtracontEsiste(const DataInt& aEsercizio, const DataStr& aCodice)
{
	if (!m_pConnection)
		return FALSE;
	const CString chiave = CString::Formatted("E\x1f%d\x1f%s", aEsercizio.GetValue(), aCodice.GetString().GetString());
	if (auto it = m_Esistenti.find(chiave); it != m_Esistenti.end())
		return it->second;
	const bool bEsiste =
		HaRigheDelModello<Kvz_TCodExtracont_Ext>(m_pConnection, aEsercizio, aCodice, &Kvz_TCodExtracont_Ext::f_CodExtracont);
	m_Esistenti.emplace(chiave, bEsiste);
	return bEsiste;
}

// Cached under "R" plus the data kind as an unsigned number, so each kind of the same model gets
// its own answer.
BOOL Kvz_New_External::RisultatiEsistono(const DataInt& aEsercizio, const DataStr& aModello, const DataEnum& aTipoDato)
{
	if (!m_pConnection)
		return FALSE;
	const CString chiave = CString::Formatted("R\x1f%d\x1f%s\x1f%lu", aEsercizio.GetValue(), aModello.GetString().GetString(),
											  static_cast<unsigned long>(aTipoDato.GetValue()));
	if (auto it = m_Esistenti.find(chiave); it != m_Esistenti.end())
		return it->second;
	const DataLng tipoDato(static_cast<long>(aTipoDato.GetValue()));  // as that record holds it
	const bool bEsistono = HaRigheDelModello<Kvz_TRiclassificato_Ext>(
		m_pConnection, aEsercizio, aModello, &Kvz_TRiclassificato_Ext::f_ModelloRiclassific, &tipoDato);
	m_Esistenti.emplace(chiave, bEsistono);
	return bEsistono;
}

// Returns each month's position from the result rows of one model, data kind and code. For
// example, a row of month 3 with position 7 sets element 2 to 7. Months with no row, or outside
// 1..12, stay 0. If a month has several rows, the last one read wins.
std::array<int, 12> Kvz_New_External::PosizioniRisultato(const DataInt& aEsercizio, const DataStr& aModello,
														  const DataLng& aTipoDato, const DataStr& aCodice)
{
	std::array<int, 12> posizioni{};
	if (!m_pCursori)
		return posizioni;
	auto& r = m_pCursori->risultati;
	SqlTable& t = ApriCursore(m_pCursori->pRisultati, r, m_pConnection,
						  {{"p18", &r.f_Esercizio}, {"p27", &r.f_ModelloRiclassific}, {"p24", &r.f_TipoDatoPianoBase},
						   {"p28", &r.f_CodRiclassificato}});
	t.SetParamValue("p18", aEsercizio);
	t.SetParamValue("p27", aModello);
	t.SetParamValue("p24", aTipoDato);
	t.SetParamValue("p28", aCodice);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		if (const int mese = r.f_Mese.GetValue(); mese >= 1 && mese <= 12)
			posizioni[static_cast<size_t>(mese - 1)] = r.f_Posizione.GetValue();
	return posizioni;
}

// Returns the query cursor stored under strForma, or null if there is none.
Kvz_New_Cursore* Kvz_New_External::Cursore(const CString& strForma)
{
	auto it = m_Query.find(strForma);
	return it == m_Query.end() ? nullptr : it->second.get();
}

Kvz_New_Cursore& Kvz_New_External::NuovoCursore(const CString& strForma)
{
	// operator[] inserts an empty entry when strForma is new. Otherwise the new cursor replaces,
	// and destroys, the one stored before, so any pointer Cursore returned for that form is no
	// longer valid.
	auto& p = m_Query[strForma];
	p = std::make_unique<Kvz_New_Cursore>();
	return *p;
}

// Keeps one object per company name in the root engine's map. It is created on first request even
// when its connection fails, and kept. The failure is therefore reported once, and later calls get
// the same object with no connection. This method never returns null.
Kvz_New_External* Kvz_New_MngFormula::GetDatabase(const DataStr& aAzienda)
{
	// One cache for the whole evaluation: nested engines use their top engine's connections.
	Kvz_New_MngFormula* pRadice = m_pRadice ? m_pRadice : this;
	auto& mappa = pRadice->m_MapDatabase;
	const CString chiave = aAzienda.GetString();
	auto it = mappa.find(chiave);
	if (it == mappa.end())
	{
		// The registry table lives only during construction. Kvz_New_External reads it through
		// ApriConnessione and does not keep it.
		Kvz_TRAziende aziende;
		aziende.SetSqlSession(AfxGetDefaultSqlSession());
		it = mappa.emplace(chiave, std::make_unique<Kvz_New_External>(&aziende, aAzienda, pRadice->m_pDoc,
																	   pRadice->m_pMessages))
				 .first;
	}
	return it->second.get();
}

BOOL Kvz_New_MngFormula::AziendaRaggiungibile(const CString& strNome)
{
	// A symbol that does not read another company needs no connection.
	if (!m_RigaAnagrafica.f_UsaAziendaEsterna)
		return TRUE;
	const DataStr azienda = m_RigaAnagrafica.f_Azienda;
	if (GetDatabase(azienda)->GetConnection())
		return TRUE;
	// The connection's failure was said once; each formula that needs it says which symbol.
	Messaggio(CString::Formatted(
		AfxLoadSourceString("Il simbolo %s legge l'azienda %s, il cui database non si può aprire.", kSource),
		strNome.GetString(), azienda.GetString().GetString()));
	return FALSE;
}

// Destroys every company object in the root's map, closing their connections. The next GetDatabase
// opens them again.
void Kvz_New_MngFormula::SvuotaMapDatabase()
{
	(m_pRadice ? m_pRadice : this)->m_MapDatabase.clear();
}
