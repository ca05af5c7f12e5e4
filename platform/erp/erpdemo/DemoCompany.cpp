/*
 * Builds a demo company in the host's accounting tables. It makes a chart of accounts that grows
 * with a scale, plus cost centres, jobs, tax codes and payment terms, then two fiscal years of
 * postings in two series (0 actual, 1 forecast), stored as monthly account and cost-centre
 * balances and cost-accounting entry rows. CreateDemoCompany checks the scale, registers the
 * schema and runs DemoCompany::Create in one transaction that any exception rolls back, including
 * an abort raised by BulkInserter. Create empties the tables, writes the registers, simulates each
 * year month by month through a Period carrying the month's totals and amounts falling due, then
 * writes the balances. Random choices come from Rng instances seeded from scale, year and series,
 * so equal inputs give equal data.
 */
#include "platform/erp/erpdemo/DemoCompany.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/erp/erpbasedbl/ErpBaseDblTables.h"
#include "platform/erp/erpledgerdbl/ErpLedgerDblTables.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/driver/Driver.h"

namespace erp {

namespace {

// ---- making things up, the same way every time ---------------------------------------------------

class Rng
{
public:
	// The whole sequence follows from the seed: two generators built with the same seed return the
	// same numbers in the same order, which is what makes the demo data repeatable.
	explicit Rng(std::uint64_t seed) : m_State(seed) {}
	std::uint64_t Next()
	{
		std::uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
		z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
		z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
		return z ^ (z >> 31);
	}
	// Keeps the upper bits of Next() and divides them, giving a fraction at least 0 and below 1.
	double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
	// Both ends are included: Between(2, 3) returns 2 or 3. hi must not be below lo.
	int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
	bool Chance(double p) { return Unit() < p; }
	template <class T>
	const T& Pick(const std::vector<T>& v)
	{
		// The vector must not be empty, since its size is the divisor.
		return v[Next() % v.size()];
	}

private:
	std::uint64_t m_State;
};

// Rounds to the nearest cent, e.g. 19.99 gives 1999. Amounts stay in integer cents from here on so
// that every posting can be checked to balance exactly.
long long Cents(double euros)
{
	return std::llround(euros * 100.0);
}

// A total in cents split by weights, to the cent.
std::vector<long long> SplitCents(long long total, const std::vector<double>& weights)
{
	double sum = 0;
	for (double w : weights)
		sum += w;
	std::vector<long long> parts;
	long long given = 0;
	// All parts but the last are rounded shares of the total. The loop stops one short, so with no
	// weights at all the whole total comes back as a single part.
	for (size_t i = 0; i + 1 < weights.size(); ++i)
	{
		parts.push_back(std::llround(static_cast<double>(total) * weights[i] / sum));
		given += parts.back();
	}
	// The last part takes whatever rounding left over, so the parts always add up to total.
	// Example: total 1000 with weights {1, 1, 2} gives 250, 250, then 1000 - 500 = 500.
	parts.push_back(total - given);
	return parts;
}

// ---- writing many rows ----------------------------------------------------------------------------

// An abort asked while the demo company was being made.
class DemoAborted : public std::runtime_error
{
public:
	// Thrown from BulkInserter::Insert. CreateDemoCompany's catch-all rolls the transaction back
	// before rethrowing, which is what the message states.
	DemoAborted() : std::runtime_error("interrupted: nothing was kept") {}
};

// The host tables the demo company fills, emptied first.
std::vector<const char*> DemoTables()
{
	// The same list drives both the DELETE that empties each table before the fill and the
	// emptiness check in TablesWithCompanyData.
	return {TChartOfAccounts::GetStaticName(),		 TChartOfAccountParameters::GetStaticName(),
			TLedgers::GetStaticName(),				 TCompanyFiscalYears::GetStaticName(),
			TTAX::GetStaticName(),					 TPaymentTerms::GetStaticName(),
			TCostCenters::GetStaticName(),			 TJobs::GetStaticName(),
			TCostAccEntriesDetail::GetStaticName(), TChartOfAccountsBalances::GetStaticName(),
			TCostCentersBalances::GetStaticName(),	 TCompanyData::GetStaticName()};
}

// The rows of a record's table, each added with the record's values; a server takes many in one
// round trip.
class BulkInserter
{
public:
	// Binds to the record by reference: a caller sets the record's fields and then calls Insert,
	// so the record must outlive the inserter. Local items have no column and are left out of both
	// the prepared insert and every row.
	BulkInserter(SqlConnection& connection, SqlRecord& record) : m_Connection(connection), m_Record(record)
	{
		std::vector<std::string> columns;
		for (int i = 0; i < record.GetSize(); ++i)
		{
			if (record.IsLocal(i))
				continue;
			m_Columns.push_back(i);
			columns.push_back(record.GetItem(i)->m_strColumnName.str());
		}
		m_pInsert = connection.Db().PrepareBulkInsert(record.GetTableName().str(), columns);
	}

	// The abort check runs on row 0 and then once every 256 rows, keeping the cost of polling low
	// on large fills.
	void Insert()
	{
		// An abort asked (Ctrl-C) stops the fill: its transaction is rolled back.
		if (m_nRows % 256 == 0 && AfxIsAbortRequested())
			throw DemoAborted();
		// The row buffer is reused between calls. Values are read in the column order fixed by the
		// constructor, so they line up with the prepared statement's column list.
		m_Row.clear();
		for (int i : m_Columns)
			m_Row.push_back(m_Connection.StoredValue(*m_Record.GetDataObjAt(i)));
		m_pInsert->Add(m_Row);
		++m_nRows;
	}
	long Rows() const { return m_nRows; }

private:
	SqlConnection& m_Connection;
	SqlRecord& m_Record;
	std::vector<int> m_Columns;
	std::vector<plv::db::Value> m_Row;
	std::unique_ptr<plv::db::BulkInsert> m_pInsert;
	long m_nRows = 0;
};

// ---- the chart of accounts ---------------------------------------------------------------------

// Which cost centres an account's cost-accounting entries go to.
enum Pool
{
	// Indexes m_Pools. POOL_NONE's vector is never filled, and accounts outside cost accounting
	// keep POOL_NONE.
	POOL_NONE,
	POOL_SALES,
	POOL_PRODUCTION,
	POOL_COMMERCIAL,
	POOL_GENERAL,
};

// Accounts made up in numbers that grow with the scale.
enum Generated
{
	// Picks the name pattern in GeneratedName and the per-scale count in GeneratedCount. GEN_NONE
	// yields no generated accounts.
	GEN_NONE,
	GEN_CUSTOMERS_IT,
	GEN_CUSTOMERS_EU,
	GEN_CUSTOMERS_WORLD,
	GEN_SUPPLIERS_IT,
	GEN_SUPPLIERS_WORLD,
	GEN_MATERIALS,
	GEN_PRODUCTS,
};

// One two-digit account under a ledger. Its named sub-accounts come first, then the generated
// ones. pool and costAccDetail only take effect when the ledger itself has costAccounting set (see
// MakeChart).
struct ContoDef
{
	const char* code;
	const char* description;
	std::vector<const char*> accounts;
	Pool pool = POOL_NONE;
	Generated generated = GEN_NONE;
	bool costAccDetail = false;  // flag B on top of the ledger's flag A
};

// A two-digit ledger and its accounts. type is one of the LEDGER_ constants and decides whether
// CloseYear carries the balances forward or adds them into the result.
struct LedgerDef
{
	const char* code;
	const char* description;
	WORD type;
	bool costAccounting;  // flag A of its accounts
	std::vector<ContoDef> conti;
};

// Built once on first use and shared. A sub-account's code is ledger + account + three digits, so
// "05" / "01" / first sub-account becomes "0501001". The fixed codes used elsewhere in this file
// (Acc, OpeningBalances) must match positions in this table.
const std::vector<LedgerDef>& Chart()
{
	static const std::vector<LedgerDef> chart = {
		{"01", "Immobilizzazioni immateriali", LEDGER_ASSETS, false,
		 {{"01", "Costi di impianto e di ampliamento", {"Spese di costituzione", "Spese per modifiche statutarie"}},
		  {"02", "Diritti di brevetto e opere dell'ingegno", {"Brevetti industriali", "Licenze software"}},
		  {"03", "Avviamento", {"Avviamento"}}}},
		{"02", "Immobilizzazioni materiali", LEDGER_ASSETS, false,
		 {{"01", "Terreni e fabbricati", {"Terreni", "Fabbricati industriali", "Fabbricati civili"}},
		  {"02", "Impianti e macchinari", {"Impianti generici", "Macchinari", "Impianti specifici"}},
		  {"03", "Attrezzature industriali e commerciali", {"Attrezzature varie", "Stampi"}},
		  {"04", "Altri beni", {"Mobili e arredi", "Macchine d'ufficio elettroniche", "Automezzi", "Autovetture"}},
		  {"05", "Fondi ammortamento",
		   {"Fondo ammortamento fabbricati", "Fondo ammortamento impianti e macchinari",
			"Fondo ammortamento attrezzature", "Fondo ammortamento altri beni"}}}},
		{"03", "Immobilizzazioni finanziarie", LEDGER_ASSETS, false,
		 {{"01", "Partecipazioni", {"Partecipazioni in imprese controllate", "Partecipazioni in altre imprese"}},
		  {"02", "Depositi cauzionali", {"Depositi cauzionali su utenze", "Depositi cauzionali su locazioni"}}}},
		{"04", "Rimanenze", LEDGER_ASSETS, false,
		 {{"01", "Materie prime, sussidiarie e di consumo", {"Materie prime", "Materiali di consumo"}},
		  {"02", "Prodotti in lavorazione e finiti", {"Prodotti finiti", "Semilavorati"}},
		  {"03", "Merci", {"Merci"}}}},
		{"05", "Crediti verso clienti", LEDGER_ASSETS, false,
		 {{"01", "Clienti Italia", {}, POOL_NONE, GEN_CUSTOMERS_IT},
		  {"02", "Clienti UE", {}, POOL_NONE, GEN_CUSTOMERS_EU},
		  {"03", "Clienti extra UE", {}, POOL_NONE, GEN_CUSTOMERS_WORLD},
		  {"04", "Effetti e rettifiche", {"Ri.Ba. all'incasso", "Fondo svalutazione crediti"}}}},
		{"06", "Crediti diversi", LEDGER_ASSETS, false,
		 {{"01", "Crediti tributari",
		   {"IVA su acquisti", "Erario c/acconti IRES", "Erario c/acconti IRAP", "Erario c/ritenute subite"}},
		  {"02", "Altri crediti", {"Crediti verso dipendenti", "Anticipi a fornitori", "Crediti diversi"}}}},
		{"07", "Disponibilità liquide", LEDGER_ASSETS, false,
		 {{"01", "Banche c/c attivi",
		   {"Banca Intesa c/c", "UniCredit c/c", "Banca Popolare c/c", "Credito Emiliano c/c"}},
		  {"02", "Cassa", {"Cassa contanti", "Cassa valori bollati"}}}},
		{"08", "Ratei e risconti attivi", LEDGER_ASSETS, false, {{"01", "Ratei e risconti attivi", {"Ratei attivi", "Risconti attivi"}}}},
		{"10", "Patrimonio netto", LEDGER_LIABILITIES, false,
		 {{"01", "Capitale", {"Capitale sociale"}},
		  {"02", "Riserve", {"Riserva legale", "Riserva straordinaria", "Utili portati a nuovo"}},
		  {"03", "Risultato d'esercizio", {"Utile (perdita) d'esercizio"}}}},
		{"11", "Fondi per rischi e oneri", LEDGER_LIABILITIES, false,
		 {{"01", "Fondi per rischi e oneri", {"Fondo imposte differite", "Fondo rischi contrattuali", "Fondo garanzia prodotti"}}}},
		{"12", "Trattamento di fine rapporto", LEDGER_LIABILITIES, false,
		 {{"01", "Fondo TFR", {"Fondo TFR", "TFR a previdenza complementare"}}}},
		{"13", "Debiti verso banche", LEDGER_LIABILITIES, false,
		 {{"01", "Banche c/c passivi", {"Banca Intesa c/anticipi", "UniCredit c/anticipi"}},
		  {"02", "Mutui e finanziamenti", {"Mutuo ipotecario", "Finanziamento chirografario"}}}},
		{"14", "Debiti verso fornitori", LEDGER_LIABILITIES, false,
		 {{"01", "Fornitori Italia", {}, POOL_NONE, GEN_SUPPLIERS_IT},
		  {"02", "Fornitori esteri", {}, POOL_NONE, GEN_SUPPLIERS_WORLD},
		  {"03", "Fatture da ricevere", {"Fatture da ricevere"}}}},
		{"15", "Debiti tributari", LEDGER_LIABILITIES, false,
		 {{"01", "Debiti tributari",
		   {"IVA su vendite", "Erario c/IVA", "Erario c/ritenute lavoro dipendente", "Erario c/ritenute lavoro autonomo",
			"Debiti per IRES", "Debiti per IRAP"}}}},
		{"16", "Debiti verso istituti previdenziali", LEDGER_LIABILITIES, false,
		 {{"01", "Debiti previdenziali", {"INPS c/contributi", "INAIL c/premi", "Fondi pensione complementare"}}}},
		{"17", "Altri debiti", LEDGER_LIABILITIES, false,
		 {{"01", "Altri debiti",
		   {"Dipendenti c/retribuzioni", "Dipendenti c/ferie maturate", "Debiti diversi", "Amministratori c/compensi"}}}},
		{"18", "Ratei e risconti passivi", LEDGER_LIABILITIES, false,
		 {{"01", "Ratei e risconti passivi", {"Ratei passivi", "Risconti passivi"}}}},
		{"19", "Conti d'ordine", LEDGER_MEMORANDUM, false,
		 {{"01", "Beni di terzi", {"Beni di terzi in deposito", "Depositanti beni c/terzi"}},
		  {"02", "Garanzie", {"Fideiussioni prestate", "Creditori per fideiussioni"}}}},
		{"20", "Acquisti", LEDGER_COSTS, true,
		 {{"01", "Materie prime", {}, POOL_PRODUCTION, GEN_MATERIALS, true},
		  {"02", "Materiali di consumo", {"Materiali di consumo", "Imballaggi", "Carburanti e lubrificanti"}, POOL_PRODUCTION,
		   GEN_NONE, true},
		  {"03", "Merci", {"Acquisti merci"}, POOL_PRODUCTION, GEN_NONE, true},
		  {"04", "Variazione delle rimanenze",
		   {"Variazione rimanenze materie prime", "Variazione rimanenze prodotti finiti"}, POOL_PRODUCTION}}},
		{"21", "Costi per servizi", LEDGER_COSTS, true,
		 {{"01", "Servizi industriali",
		   {"Lavorazioni di terzi", "Manutenzioni e riparazioni", "Trasporti su acquisti", "Trasporti su vendite",
			"Energia elettrica", "Gas e acqua"},
		   POOL_PRODUCTION, GEN_NONE, true},
		  {"02", "Servizi commerciali",
		   {"Provvigioni agenti", "Pubblicità e promozione", "Fiere e mostre", "Spese di rappresentanza"},
		   POOL_COMMERCIAL, GEN_NONE, true},
		  {"03", "Servizi amministrativi e generali",
		   {"Consulenze amministrative e fiscali", "Consulenze legali", "Compensi amministratori",
			"Compenso collegio sindacale", "Assicurazioni", "Spese telefoniche", "Servizi informatici",
			"Pulizia locali", "Vigilanza"},
		   POOL_GENERAL, GEN_NONE, true}}},
		{"22", "Godimento beni di terzi", LEDGER_COSTS, true,
		 {{"01", "Godimento beni di terzi", {"Fitti passivi", "Canoni di leasing", "Noleggio automezzi", "Canoni software"},
		   POOL_GENERAL, GEN_NONE, true}}},
		{"23", "Costi del personale", LEDGER_COSTS, true,
		 {{"01", "Salari e stipendi", {"Salari operai", "Stipendi impiegati", "Stipendi dirigenti"}, POOL_GENERAL},
		  {"02", "Oneri sociali", {"Contributi INPS", "Premi INAIL"}, POOL_GENERAL},
		  {"03", "Trattamento di fine rapporto", {"Accantonamento TFR"}, POOL_GENERAL},
		  {"04", "Altri costi del personale", {"Formazione del personale", "Buoni pasto", "Rimborsi spese trasferte"},
		   POOL_GENERAL}}},
		{"24", "Ammortamenti e svalutazioni", LEDGER_COSTS, true,
		 {{"01", "Ammortamenti immobilizzazioni immateriali",
		   {"Ammortamento costi di impianto", "Ammortamento licenze software", "Ammortamento avviamento"}, POOL_GENERAL},
		  {"02", "Ammortamenti immobilizzazioni materiali",
		   {"Ammortamento fabbricati", "Ammortamento impianti e macchinari", "Ammortamento attrezzature",
			"Ammortamento altri beni"},
		   POOL_PRODUCTION},
		  {"03", "Svalutazioni", {"Svalutazione crediti"}, POOL_GENERAL}}},
		{"25", "Oneri diversi di gestione", LEDGER_COSTS, true,
		 {{"01", "Oneri diversi di gestione",
		   {"Imposte e tasse deducibili", "Valori bollati", "Cancelleria e stampati", "Abbonamenti e riviste",
			"Quote associative", "Perdite su crediti", "Sopravvenienze passive", "Multe e sanzioni"},
		   POOL_GENERAL}}},
		{"26", "Oneri finanziari", LEDGER_COSTS, false,
		 {{"01", "Oneri finanziari",
		   {"Interessi passivi bancari", "Interessi passivi su mutui", "Commissioni e spese bancarie", "Perdite su cambi"}}}},
		{"27", "Imposte sul reddito", LEDGER_COSTS, false,
		 {{"01", "Imposte sul reddito", {"IRES", "IRAP", "Imposte differite"}}}},
		{"30", "Ricavi delle vendite", LEDGER_REVENUES, true,
		 {{"01", "Vendite prodotti", {}, POOL_SALES, GEN_PRODUCTS, true},
		  {"02", "Vendite merci", {"Vendite merci Italia", "Vendite merci UE", "Vendite merci extra UE"}, POOL_SALES,
		   GEN_NONE, true},
		  {"03", "Resi e sconti", {"Resi su vendite", "Sconti e abbuoni passivi"}, POOL_SALES}}},
		{"31", "Ricavi delle prestazioni", LEDGER_REVENUES, true,
		 {{"01", "Prestazioni di servizi",
		   {"Installazioni", "Assistenza tecnica", "Contratti di manutenzione", "Formazione clienti", "Progettazione"},
		   POOL_SALES, GEN_NONE, true}}},
		{"32", "Altri ricavi e proventi", LEDGER_REVENUES, true,
		 {{"01", "Altri ricavi e proventi",
		   {"Rimborsi spese", "Affitti attivi", "Plusvalenze", "Sopravvenienze attive", "Contributi in conto esercizio"},
		   POOL_GENERAL}}},
		{"33", "Proventi finanziari", LEDGER_REVENUES, false,
		 {{"01", "Proventi finanziari",
		   {"Interessi attivi bancari", "Interessi attivi su crediti", "Utili su cambi", "Dividendi"}}}},
		{"40", "Conti di riepilogo", LEDGER_SUMMARY, false,
		 {{"01", "Conti di riepilogo", {"Stato patrimoniale di apertura", "Stato patrimoniale di chiusura", "Conto economico"}}}},
	};
	return chart;
}

// Name parts combined by GeneratedName. The index arithmetic there depends on each list's length
// (30 surnames, 10 trades, 4 forms, 10 foreign names, 5 foreign forms, 10 materials, 8 products).
const std::vector<const char*> kSurnames = {
	"Rossi",   "Russo",   "Ferrari",  "Esposito", "Bianchi", "Romano",  "Colombo", "Ricci",    "Marino",  "Greco",
	"Bruno",   "Gallo",   "Conti",    "De Luca",  "Mancini", "Costa",   "Giordano", "Rizzo",   "Lombardi", "Moretti",
	"Barbieri", "Fontana", "Santoro", "Mariani",  "Rinaldi", "Caruso",  "Ferrara", "Galli",    "Martini", "Leone"};
const std::vector<const char*> kCustomerTrades = {"Meccanica", "Alimentari", "Imballaggi", "Plastica", "Farmaceutica",
												  "Logistica", "Arredamenti", "Tessile",    "Chimica",  "Bevande"};
const std::vector<const char*> kSupplierTrades = {"Acciai",      "Componenti Elettrici", "Trasporti", "Forniture Industriali",
												  "Minuterie",   "Pneumatica",           "Elettronica", "Servizi",
												  "Consulenze", "Vernici"};
const std::vector<const char*> kForms = {"S.p.A.", "S.r.l.", "S.n.c.", "S.a.s."};
const std::vector<const char*> kEuNames = {"Müller", "Schmidt", "Dubois", "Martin", "García",
										   "Fernández", "Janssen", "Novak", "Kowalski", "Nielsen"};
const std::vector<const char*> kEuForms = {"GmbH", "SARL", "S.L.", "B.V.", "AG"};
const std::vector<const char*> kWorldNames = {"Smith", "Johnson", "Brown", "Taylor", "Wilson",
											  "Tanaka", "Chen", "Silva", "Yilmaz", "Ivanov"};
const std::vector<const char*> kWorldForms = {"Ltd", "Inc.", "LLC", "Co. Ltd", "Pty Ltd"};
const std::vector<const char*> kMaterials = {"acciaio inox",         "alluminio",       "componenti elettrici", "motori elettrici",
											 "viteria e bulloneria", "materie plastiche", "cavi e cablaggi",    "componenti pneumatici",
											 "sensori e strumentazione", "lamiere"};
const std::vector<const char*> kProducts = {"macchine confezionatrici", "linee di imbottigliamento", "nastri trasportatori",
											"quadri elettrici",         "ricambi",                   "impianti di dosaggio",
											"etichettatrici",           "pallettizzatori"};
const std::vector<const char*> kWorks = {"Impianto di confezionamento", "Linea di imbottigliamento", "Revamping impianto",
										 "Automazione magazzino",      "Manutenzione straordinaria", "Fornitura quadri elettrici",
										 "Collaudo linea",             "Progettazione impianto",     "Retrofit macchina",
										 "Assistenza all'avviamento"};

// Each kind walks its lists like digits of a number. For Italian customers the surname changes
// fastest, then the trade every 30, then the form every 300. So i = 45 gives kSurnames[15],
// kCustomerTrades[1], kForms[0], and names first repeat at i = 1200.
CString GeneratedName(Generated kind, int i)
{
	const size_t n = static_cast<size_t>(i);
	switch (kind)
	{
	case GEN_CUSTOMERS_IT:
		return CString::Formatted("%s %s %s", kSurnames[n % 30], kCustomerTrades[n / 30 % 10], kForms[n / 300 % 4]);
	case GEN_SUPPLIERS_IT:
		return CString::Formatted("%s %s %s", kSurnames[(n + 7) % 30], kSupplierTrades[n / 30 % 10],
								  kForms[(n / 300 + 1) % 4]);
	case GEN_CUSTOMERS_EU:
		return CString::Formatted("%s %s %s", kEuNames[n % 10], kCustomerTrades[n / 10 % 10], kEuForms[n / 100 % 5]);
	case GEN_CUSTOMERS_WORLD:
		return CString::Formatted("%s %s %s", kWorldNames[n % 10], kCustomerTrades[n / 10 % 10], kWorldForms[n / 100 % 5]);
	case GEN_SUPPLIERS_WORLD:
		return CString::Formatted("%s %s %s", kEuNames[(n + 3) % 10], kSupplierTrades[n / 10 % 10], kEuForms[n / 100 % 5]);
	case GEN_MATERIALS:
		// Past the ten materials the list repeats with a line number: n = 23 gives kMaterials[3]
		// with "linea 3".
		return n < 10 ? CString::Formatted("Acquisti %s", kMaterials[n])
					  : CString::Formatted("Acquisti %s - linea %zu", kMaterials[n % 10], n / 10 + 1);
	case GEN_PRODUCTS:
		return n < 8 ? CString::Formatted("Ricavi vendita %s", kProducts[n])
					 : CString::Formatted("Ricavi vendita %s - serie %zu", kProducts[n % 8], n / 8 + 1);
	default: return CString();
	}
}

// Generated accounts per scale step. At scale 2 there are 140 Italian customers, 96 Italian
// suppliers and 16 product accounts. MakeChart caps each account at 999 sub-accounts.
int GeneratedCount(Generated kind, int scale)
{
	switch (kind)
	{
	case GEN_CUSTOMERS_IT: return 70 * scale;
	case GEN_CUSTOMERS_EU: return 20 * scale;
	case GEN_CUSTOMERS_WORLD: return 10 * scale;
	case GEN_SUPPLIERS_IT: return 48 * scale;
	case GEN_SUPPLIERS_WORLD: return 12 * scale;
	case GEN_MATERIALS: return 10 * scale;
	case GEN_PRODUCTS: return 8 * scale;
	default: return 0;
	}
}

// One row of the chart as the simulation sees it. Its index in m_Accounts is the account number
// used by Line, Balance and every map keyed by int. balances is set only for sub-accounts, not for
// ledger or account headers.
struct Account
{
	CString code;
	CString description;
	CString ledger;
	WORD ledgerType = 0;
	bool balances = false;
	bool costAccounting = false;
	bool costAccDetail = false;
	Pool pool = POOL_NONE;
};

// monthlyWages drives PostWages. production puts the centre in the production and sales pools (see
// Create).
struct CostCentre
{
	CString code;
	CString description;
	bool production;
	double monthlyWages;  // gross, in euros
};

// start and end bound the days on which JobsAtWork reports the job.
struct Job
{
	CString code;
	CString description;
	DataDate start;
	DataDate end;
};

// ---- the company --------------------------------------------------------------------------------

class DemoCompany
{
public:
	// The company covers lastYear - 1 and lastYear. Balance, CentreKey's decoding and
	// WriteBalances all assume exactly these two years.
	DemoCompany(SqlConnection& connection, int scale, int lastYear)
		: m_Connection(connection), m_nScale(scale), m_nFirstYear(lastYear - 1)
	{
	}

	DemoCompanySummary Create();

private:
	// A posting line: debit positive, credit negative; the cost centre when the line has one.
	struct Line
	{
		// account is an index into m_Accounts. costCentre -1 means the cost-accounting entries are
		// spread over the account's pool instead.
		int account;
		long long cents;
		int costCentre = -1;
	};
	using Lines = std::vector<Line>;

	void MakeChart();
	void MakeCostCentresAndJobs();
	void WriteRegisters();
	// What the entries of a year share, and the totals of the month being posted.
	using Due = std::vector<std::vector<std::pair<int, long long>>>;
	// One per year and series. Its int fields are account indexes fixed in SimulateYear. The
	// reference members bind to vectors inside m_Generated, which must stay alive and unchanged
	// while the Period is in use.
	struct Period
	{
		int year, type, month = 0, lastDay = 0;
		int vatSales, vatPurchases, vatAccount, wagesDue, inps, inail, withheld, tfr;
		// Only Italian customers: service invoices always carry 22% VAT, so they are drawn from
		// here. customers also takes EU and world customers.
		const std::vector<int>& customersIt;
		std::vector<int> customers, suppliers;
		const std::vector<int>& products;
		const std::vector<int>& materials;
		std::vector<int> services;
		// Collections, payments and settlements falling due in a month: account, cents to clear.
		Due due = Due(13);
		// Reset at the start of each month in SimulateYear. vatDebit and vatCredit feed
		// PostVatSettlement, and sales feeds the material and commission purchases in
		// PostPurchases. due is indexed by month 1..12 (size 13, slot 0 unused) and is never
		// cleared, since each month's slot is read only once.
		long long vatDebit = 0, vatCredit = 0, sales = 0;
	};
	void SimulateYear(int year, int type, std::map<int, long long>& balances);
	void PostOpening(Period& p, const std::map<int, long long>& balances);
	void PostCollections(Period& p);
	void PostSales(Period& p);
	void Purchase(Period& p, int costAccount, long long net, int supplier, int vatPerc, int payIn);
	void PostPurchases(Period& p);
	void PostRents(Period& p);
	void PostWages(Period& p);
	void PostDepreciationAndBanks(Period& p);
	void PostYearEvents(Period& p, const std::map<int, long long>& balances);
	void PostVatSettlement(Period& p);
	void CloseYear(int year, int type, std::map<int, long long>& balances);
	void Post(int year, int type, int month, int day, const Lines& lines);
	void CostAccountingEntries(int year, int type, int month, int day, const Line& line);
	void YearTaxes(int year, int type);
	void WriteBalances();

	int Acc(const char* code) const;
	// A factor in [1 - m_dNoise, 1 + m_dNoise): 0.75 to 1.25 for the actual series, 0.95 to 1.05
	// for the forecast.
	double Noise() { return 1.0 + m_dNoise * (2.0 * m_pRng->Unit() - 1.0); }
	// Scales a base monthly amount in euros by company size, series factor and noise, e.g. 320
	// euros at scale 2 in the actual series lands between 480 and 800 euros.
	long long Amount(double euros) { return Cents(euros * m_nScale * m_dFactor * Noise()); }
	int Bank() { return m_pRng->Pick(m_Banks); }

	SqlConnection& m_Connection;
	int m_nScale;
	int m_nFirstYear;

	std::vector<Account> m_Accounts;
	// From account code to its index in m_Accounts. Filled by MakeChart and read by Acc.
	std::map<CString, int> m_ByCode;
	// Indexes of the generated sub-accounts of each kind, in chart order. Period, OpeningBalances,
	// MakeCostCentresAndJobs and m_Italian all draw from it.
	std::map<Generated, std::vector<int>> m_Generated;
	std::vector<CostCentre> m_CostCentres;
	std::vector<Job> m_Jobs;
	// The jobs at work on a day (by its day number), found once per day: an entry's job is picked
	// among them, and a pass over every job for each entry made the company quadratic in its jobs.
	std::unordered_map<long, std::vector<size_t>> m_JobsAtWork;
	const std::vector<size_t>& JobsAtWork(const DataDate& date);

	// Debit and credit cents by fiscal year, balance type, account and month; by cost centre too.
	std::pair<long long, long long>& Balance(int year, int type, int account, int month)
	{
		// Flat layout: [year offset][series][account][month]. With 500 accounts, the second year's
		// forecast (series 3), account 3, February is cell (3 * 500 + 3) * 12 + 1 = 18037.
		// m_Balances must be sized 2 * 2 * accounts * 12 before the first call.
		const size_t series = static_cast<size_t>(year - m_nFirstYear) * 2 + static_cast<size_t>(type);
		const size_t cell = (series * m_Accounts.size() + static_cast<size_t>(account)) * 12 + static_cast<size_t>(month - 1);
		return m_Balances[cell];
	}
	static std::uint64_t CentreKey(int year, int type, int centre, int account, int month)
	{
		// Packs the five values into one integer with fields of 16 months, 65536 accounts, 4096
		// centres and 2 series. WriteBalances unpacks it with the same divisors, and ascending
		// keys sort by year, series, centre, account, month.
		return ((((static_cast<std::uint64_t>(year) * 2 + static_cast<std::uint64_t>(type)) * 4096 +
				  static_cast<std::uint64_t>(centre)) * 65536 + static_cast<std::uint64_t>(account)) * 16) +
			   static_cast<std::uint64_t>(month);
	}
	// Debit and credit cents per cell, both non-negative. Post adds each line's absolute amount to
	// one side.
	std::vector<std::pair<long long, long long>> m_Balances;
	// Same pairs per cost centre, filled only by CostAccountingEntries.
	std::unordered_map<std::uint64_t, std::pair<long long, long long>> m_CentreBalances;
	// Cost-centre indexes eligible for each pool, filled in Create. A centre can sit in several
	// pools.
	std::vector<int> m_Pools[POOL_GENERAL + 1];  // cost centres by pool
	std::vector<int> m_Banks;
	// One slot per account, set to 1 for Italian customers only. PostSales uses it to choose VAT
	// and the sales account.
	std::vector<char> m_Italian;  // by account: an Italian customer

	// Replaced at the start of each SimulateYear, so each year and series draws its own fixed
	// sequence whatever ran before it.
	std::unique_ptr<Rng> m_pRng;
	double m_dFactor = 1.0;
	double m_dNoise = 0.25;
	// The record that CostAccountingEntries fills for each entry row. m_pEntries is bound to it
	// and is reset at the end of Create.
	std::unique_ptr<TCostAccEntriesDetail> m_pEntry;
	std::unique_ptr<BulkInserter> m_pEntries;
	long m_nEntryId = 0;
	long m_nBalanceRows = 0;
	// The progress: the registers, each month of the four series, the balances.
	static constexpr int kSteps = 1 + 4 * 12 + 1;
	// Counts the calls to Step. 50 steps in all: registers, 48 simulated months, balances.
	int m_nStep = 0;
	void Step(const CString& what)
	{
		// The count is capped at kSteps, so extra calls cannot show a number above the total.
		AfxSetProgressText(CString::Formatted("Società dimostrativa: %s (%d di %d)...", what.GetString(),
											  std::min(++m_nStep, kSteps), kSteps));
	}
};

// Throws std::logic_error for a code that is not in the chart, so a mistyped code fails the fill
// rather than posting to a wrong account.
int DemoCompany::Acc(const char* code) const
{
	auto it = m_ByCode.find(code);
	if (it == m_ByCode.end())
		throw std::logic_error(std::string("demo company: no account ") + code);
	return it->second;
}

void DemoCompany::MakeChart()
{
	// The index stored is the size before the push, i.e. the position the account is about to
	// take.
	auto add = [this](const Account& a) {
		m_ByCode[a.code] = static_cast<int>(m_Accounts.size());
		m_Accounts.push_back(a);
	};
	for (const LedgerDef& l : Chart())
	{
		// The ledger header, whose code equals its ledger code. WriteRegisters relies on that
		// equality to spot which rows also go to the ledgers table.
		add({l.code, l.description, l.code, l.type});
		for (const ContoDef& c : l.conti)
		{
			// An account header: ledger code followed by the account's two digits.
			const CString conto = CString(l.code) + c.code;
			add({conto, c.description, l.code, l.type});
			std::vector<CString> names(c.accounts.begin(), c.accounts.end());
			// A sub-account has three digits: a large scale fills the account up to 999 and no
			// further, since a longer code would sit under no account of the chart.
			const int generated = std::min(GeneratedCount(c.generated, m_nScale), 999 - static_cast<int>(names.size()));
			for (int i = 0; i < generated; ++i)
				names.push_back(GeneratedName(c.generated, i));
			for (size_t i = 0; i < names.size(); ++i)
			{
				// Sub-accounts are numbered from 001 in the order of names, so named ones precede
				// generated ones. Only sub-accounts get balances set to true.
				Account a{conto + CString::Formatted("%03zu", i + 1), names[i], l.code, l.type, true};
				a.costAccounting = l.costAccounting;
				a.costAccDetail = l.costAccounting && c.costAccDetail;
				a.pool = l.costAccounting ? c.pool : POOL_NONE;
				// Recorded before add, so the stored index is the one this account receives.
				if (c.generated != GEN_NONE)
					m_Generated[c.generated].push_back(static_cast<int>(m_Accounts.size()));
				add(a);
			}
		}
	}
}

void DemoCompany::MakeCostCentresAndJobs()
{
	// Ten base departments. Create assigns pools by these codes (COM, MKT, DIR is read by
	// PostWages), so renaming them changes where costs land.
	m_CostCentres = {
		{"DIR", "Direzione generale", false, 9000},   {"AMM", "Amministrazione e finanza", false, 7000},
		{"COM", "Commerciale", false, 9000},          {"MKT", "Marketing", false, 3500},
		{"ACQ", "Acquisti", false, 3500},             {"PRD", "Produzione", true, 28000},
		{"MAN", "Manutenzione", true, 6500},          {"MAG", "Magazzino e logistica", true, 7000},
		{"QUA", "Qualità", true, 4000},               {"RSV", "Ricerca e sviluppo", false, 6000},
	};
	// Each further scale adds as many people as the base company has, over ten departments.
	for (int i = 1; i <= 10 * (m_nScale - 1); ++i)
		m_CostCentres.push_back({CString::Formatted("PR%03d", i), CString::Formatted("Reparto produzione %d", i), true,
								 8350});

	// Seeded by the scale alone: job dates and clients are the same for every run at that scale.
	Rng rng(0x10B5 + static_cast<std::uint64_t>(m_nScale));
	const auto& customers = m_Generated[GEN_CUSTOMERS_IT];
	for (int i = 0; i < 12 * m_nScale; ++i)
	{
		// Jobs start over the two years and run from three months to more than a year.
		const int startMonth = rng.Between(0, 21);
		// startMonth 0..21 spans January of the first year to October of the second. Day 1..28
		// fits every month.
		const int year = m_nFirstYear + startMonth / 12;
		DataDate start(rng.Between(1, 28), startMonth % 12 + 1, year);
		DataDate end = start;
		end += rng.Between(90, 420);
		// Needs at least one Italian customer in m_Generated, so MakeChart must have run first.
		const CString client = m_Accounts[static_cast<size_t>(customers[rng.Next() % customers.size()])].description;
		// Code is "C", the last two digits of the start year, then the job's sequence number in
		// three digits.
		m_Jobs.push_back({CString::Formatted("C%02d%03d", year % 100, i + 1),
						  CString::Formatted("%s - %s", kWorks[static_cast<size_t>(i) % kWorks.size()], client.GetString()),
						  start, end});
	}
}

void DemoCompany::WriteRegisters()
{
	Step("piano dei conti, centri di costo e commesse");
	// Describes the code layout built in MakeChart: a two-digit ledger, then segments of 2 and 3
	// digits, seven digits for a sub-account.
	TChartOfAccountParameters params;
	params.f_LedgerLength = 2;
	params.f_NrOfSegments = 2;
	params.f_SegmentName[0] = "Conto";
	params.f_SegmentLength[0] = 2;
	params.f_SegmentName[1] = "Sottoconto";
	params.f_SegmentLength[1] = 3;
	// A temporary inserter for a single row, used the same way for the company data just below.
	BulkInserter(m_Connection, params).Insert();

	TCompanyData company;
	company.f_CompanyName = "Officine Meccaniche Brenta S.r.l.";
	company.f_TaxIdNumber = "IT04172650238";
	company.f_Address = "Via dell'Industria 14";
	company.f_City = "35010 Vigonza (PD)";
	BulkInserter(m_Connection, company).Insert();

	TLedgers ledger;
	BulkInserter ledgers(m_Connection, ledger);
	TChartOfAccounts account;
	BulkInserter accounts(m_Connection, account);
	for (const Account& a : m_Accounts)
	{
		account.f_Account = a.code;
		account.f_Description = a.description;
		account.f_Ledger = a.ledger;
		account.f_CarriesBalances = a.balances;
		// Summary-ledger accounts, which only hold the opening contra entries, are flagged as
		// excluded from import.
		account.f_ExcludedFromImport = a.ledgerType == LEDGER_SUMMARY;
		account.f_CostAccounting = a.costAccounting;
		account.f_CostAccDetail = a.costAccDetail;
		accounts.Insert();
		// Only ledger headers satisfy this, since sub-accounts and account headers have longer
		// codes.
		if (a.code == a.ledger)
		{
			ledger.f_Ledger = a.code;
			ledger.f_Description = a.description;
			ledger.f_LedgerType = DataEnum(E_LEDGERTYPE, a.ledgerType);
			ledgers.Insert();
		}
	}

	TCompanyFiscalYears year;
	BulkInserter years(m_Connection, year);
	// Both fiscal years the simulation covers, opened for the whole calendar year.
	for (int y = m_nFirstYear; y <= m_nFirstYear + 1; ++y)
	{
		year.f_FiscalYear = y;
		year.f_Description = CString::Formatted("Esercizio %d", y);
		year.f_StartDate = DataDate(1, 1, y);
		year.f_EndDate = DataDate(31, 12, y);
		year.f_Opened = TRUE;
		years.Insert();
	}

	TCostCenters centre;
	BulkInserter centres(m_Connection, centre);
	for (const CostCentre& c : m_CostCentres)
	{
		centre.f_CostCenter = c.code;
		centre.f_Description = c.description;
		centres.Insert();
	}
	TJobs job;
	BulkInserter jobs(m_Connection, job);
	for (const Job& j : m_Jobs)
	{
		job.f_Job = j.code;
		job.f_Description = j.description;
		job.f_StartingDate = j.start;
		job.f_EndingDate = j.end;
		jobs.Insert();
	}

	const struct
	{
		const char* code;
		const char* description;
		double perc;
	} taxes[] = {
		{"22", "Aliquota ordinaria 22%", 22}, {"10", "Aliquota ridotta 10%", 10},
		{"5", "Aliquota ridotta 5%", 5},     {"4", "Aliquota minima 4%", 4},
		{"N1", "Escluso art. 15", 0},        {"N2", "Non soggetto", 0},
		{"N3", "Non imponibile art. 8", 0},  {"N4", "Esente art. 10", 0},
		{"N6", "Inversione contabile", 0},
	};
	// Percentages are stored as given. The postings below compute VAT with their own integer rates
	// and do not read this table.
	TTAX tax;
	BulkInserter taxCodes(m_Connection, tax);
	for (auto& t : taxes)
	{
		tax.f_TaxCode = t.code;
		tax.f_Description = t.description;
		tax.f_Perc = t.perc;
		taxCodes.Insert();
	}

	const struct
	{
		const char* code;
		const char* description;
		int instalments, first, between;
		bool endOfMonth;
		WORD split;
		bool taxOnFirst;
	} terms[] = {
		{"RD", "Rimessa diretta", 1, 0, 0, false, 0, false},
		{"BB30", "Bonifico bancario 30 gg data fattura", 1, 30, 0, false, 0, false},
		{"BB60FM", "Bonifico bancario 60 gg data fattura fine mese", 1, 60, 0, true, 0, false},
		{"RB3060", "Ri.Ba. 30/60 gg data fattura fine mese", 2, 30, 30, true, 0, false},
		{"RB306090", "Ri.Ba. 30/60/90 gg data fattura fine mese", 3, 30, 30, true, 0, true},
		{"RB90FM", "Ri.Ba. 90 gg data fattura fine mese", 1, 90, 0, true, 0, false},
		{"SDD30", "Addebito diretto SDD 30 gg", 1, 30, 0, false, 0, false},
		{"R6M", "Sei rate mensili", 6, 30, 30, false, 1, false},
	};
	// split is stored through E_INSTALMENTSPLIT. Only the six-instalment term uses a value other
	// than 0.
	TPaymentTerms term;
	BulkInserter paymentTerms(m_Connection, term);
	for (auto& t : terms)
	{
		term.f_Code = t.code;
		term.f_Description = t.description;
		term.f_NoOfInstalments = t.instalments;
		term.f_DaysToFirstInstalment = t.first;
		term.f_DaysBetweenInstalments = t.between;
		term.f_EndOfMonth = t.endOfMonth;
		term.f_AmountsSplit = DataEnum(E_INSTALMENTSPLIT, t.split);
		term.f_TaxOnFirstInstalment = t.taxOnFirst;
		paymentTerms.Insert();
	}
}

void DemoCompany::Post(int year, int type, int month, int day, const Lines& lines)
{
	// Every posting must net to zero in cents. An unbalanced one throws std::logic_error, which
	// aborts the whole fill through CreateDemoCompany's rollback.
	long long total = 0;
	for (const Line& l : lines)
		total += l.cents;
	if (total != 0)
		throw std::logic_error("demo company: a posting does not balance");
	for (const Line& l : lines)
	{
		// Zero lines touch neither the balances nor the cost-accounting entries. A zero tax or VAT
		// line is simply dropped.
		if (l.cents == 0)
			continue;
		auto& cell = Balance(year, type, l.account, month);
		(l.cents > 0 ? cell.first : cell.second) += std::llabs(l.cents);
		// Lines on cost-accounting accounts also produce entry rows and cost-centre balances. All
		// other accounts update only the account balance.
		if (m_Accounts[static_cast<size_t>(l.account)].costAccounting)
			CostAccountingEntries(year, type, month, day, l);
	}
}

// The line's amount over two or three cost centres of the account's pool (or its own cost
// centre), with a job now and then when the account is detailed by job.
const std::vector<size_t>& DemoCompany::JobsAtWork(const DataDate& date)
{
	// Day numbers key a cache, so the scan over all jobs runs once per distinct day, not once per
	// entry.
	const long d = date.GetDayNumber();
	auto it = m_JobsAtWork.find(d);
	if (it != m_JobsAtWork.end())
		return it->second;
	std::vector<size_t> running;
	for (size_t j = 0; j < m_Jobs.size(); ++j)
		if (m_Jobs[j].start.GetDayNumber() <= d && d <= m_Jobs[j].end.GetDayNumber())
			running.push_back(j);
	// The returned reference stays valid after later insertions, since an unordered_map does not
	// move its elements when it rehashes.
	return m_JobsAtWork.emplace(d, std::move(running)).first->second;
}

void DemoCompany::CostAccountingEntries(int year, int type, int month, int day, const Line& line)
{
	Rng& rng = *m_pRng;
	const Account& account = m_Accounts[static_cast<size_t>(line.account)];
	std::vector<int> centres;
	// Lines that name a centre (wages) book everything there. The others are spread over the
	// account's pool.
	if (line.costCentre >= 0)
		centres.push_back(line.costCentre);
	else
	{
		const std::vector<int>& pool = m_Pools[account.pool];
		// At most the pool's size, so the distinct-centre search below always finds a free centre.
		const int n = std::min(static_cast<int>(pool.size()), rng.Between(2, 3));
		for (int k = 0; k < n; ++k)
		{
			int c = rng.Pick(pool);
			// On a repeat, steps to the next centre in pool order, wrapping at the end, until one
			// not yet chosen turns up.
			while (std::find(centres.begin(), centres.end(), c) != centres.end())
				c = pool[(static_cast<size_t>(std::find(pool.begin(), pool.end(), c) - pool.begin()) + 1) % pool.size()];
			centres.push_back(c);
		}
	}
	std::vector<double> weights;
	for (size_t k = 0; k < centres.size(); ++k)
		weights.push_back(0.2 + rng.Unit());
	// Split on the absolute amount; the sign is written separately as debit or credit.
	const std::vector<long long> parts = SplitCents(std::llabs(line.cents), weights);

	const DataDate date(day, month, year);
	CString job;
	// Only job-detailed accounts get a job, half the time for sales and 30% otherwise. If no job
	// is running that day the entry has none.
	if (account.costAccDetail && rng.Chance(account.pool == POOL_SALES ? 0.5 : 0.3))
	{
		const std::vector<size_t>& running = JobsAtWork(date);
		if (!running.empty())
			job = m_Jobs[rng.Pick(running)].code;
	}

	TCostAccEntriesDetail& e = *m_pEntry;
	// One entry id for all the centre lines of this posting line, numbered from 1. A zero part is
	// skipped and leaves a gap in the numbering.
	++m_nEntryId;
	for (size_t k = 0; k < centres.size(); ++k)
	{
		if (parts[k] == 0)
			continue;
		e.f_EntryId = m_nEntryId;
		e.f_Line = static_cast<int>(k) + 1;
		e.f_PostingDate = date;
		e.f_FiscalYear = year;
		// The actual series is written as 1 and the forecast as 2.
		e.f_EntryType = DataEnum(E_COSTACCENTRYTYPE, type == 0 ? 1 : 2);
		e.f_Account = account.code;
		e.f_CostCenter = m_CostCentres[static_cast<size_t>(centres[k])].code;
		e.f_Job = job;
		e.f_Amount = static_cast<double>(parts[k]) / 100.0;
		// 0 for a debit line (positive cents), 1 for a credit.
		e.f_DebitCreditSign = DataEnum(E_DEBITCREDIT, line.cents > 0 ? 0 : 1);
		e.f_Notes = account.description;
		m_pEntries->Insert();
		// The centre balance adds the same part as the entry row, so the centre totals match the
		// entries written.
		auto& cell = m_CentreBalances[CentreKey(year, type, centres[k], line.account, month)];
		(line.cents > 0 ? cell.first : cell.second) += parts[k];
	}
}

// The year's income taxes on its result so far (December's postings done): IRES on the result
// before tax, IRAP on the value of production less its costs but personnel; both set against
// the year's advances, the rest owed.
void DemoCompany::YearTaxes(int year, int type)
{
	// beforeTax is revenues minus costs, since each cost account's debit-positive sum is
	// subtracted. Taxes (ledger 27) are left out so the charge is not computed on itself.
	long long beforeTax = 0, personnel = 0, financial = 0;
	long long advances[2] = {0, 0};
	// The IRES and IRAP advance accounts (0601002, 0601003). Their debits over the year are the
	// advances paid in June and November.
	const int advanceAccounts[2] = {Acc("0601002"), Acc("0601003")};
	for (int account = 0; account < static_cast<int>(m_Accounts.size()); ++account)
	{
		const Account& a = m_Accounts[static_cast<size_t>(account)];
		for (int i = 0; i < 2; ++i)
			if (account == advanceAccounts[i])
				for (int month = 1; month <= 12; ++month)
					advances[i] += Balance(year, type, account, month).first;
		// Only cost and revenue ledgers count toward the result.
		if ((a.ledgerType != LEDGER_COSTS && a.ledgerType != LEDGER_REVENUES) || a.ledger == "27")
			continue;
		long long cents = 0;  // debit positive: a cost
		for (int month = 1; month <= 12; ++month)
		{
			const auto& cell = Balance(year, type, account, month);
			cents += cell.first - cell.second;
		}
		// personnel adds back ledger 23's costs, and financial adds back the net of ledgers 26 and
		// 33, for the IRAP base.
		beforeTax -= cents;
		if (a.ledger == "23")
			personnel += cents;
		else if (a.ledger == "26" || a.ledger == "33")
			financial += cents;
	}
	// Integer arithmetic in cents: a result of 1,000,000 cents gives IRES 240,000. With 400,000 of
	// personnel and 50,000 of net financial costs, IRAP is 1,450,000 * 39 / 1000 = 56,550. A loss
	// gives zero tax.
	const long long ires = std::max(0LL, beforeTax) * 24 / 100;
	const long long irap = std::max(0LL, beforeTax + personnel + financial) * 39 / 1000;
	const int iresDue = Acc("1501005"), irapDue = Acc("1501006");
	// Charges both taxes to cost accounts 2701001/2701002 against the tax debts 1501005/1501006.
	Post(year, type, 12, 31, {{Acc("2701001"), ires}, {Acc("2701002"), irap}, {iresDue, -ires}, {irapDue, -irap}});
	// Clears the advances into the debts. What is left on the debts is carried to next year, and
	// PostOpening schedules it for June.
	Post(year, type, 12, 31,
		 {{iresDue, advances[0]}, {advanceAccounts[0], -advances[0]}, {irapDue, advances[1]}, {advanceAccounts[1], -advances[1]}});
}

// One fiscal year of postings, month by month. The opening balances (debit positive) come in,
// the closing ones of the balance-sheet accounts go out.
void DemoCompany::PostOpening(Period& p, const std::map<int, long long>& balances)
{
	// The opening entry against the opening balance-sheet account, and what it leaves to clear.
	Rng& rng = *m_pRng;
	// The opening account sits in the summary ledger, which CloseYear leaves out of both the
	// balances and the result.
	const int openingAccount = Acc("4001001");
	Lines opening;
	long long debits = 0, credits = 0;
	// Balances are visited in account-index order, so the random due months below come out the
	// same for the same input.
	for (auto& [account, cents] : balances)
	{
		if (cents == 0)
			continue;
		opening.push_back({account, cents});
		(cents > 0 ? debits : credits) += cents;
		const CString& code = m_Accounts[static_cast<size_t>(account)].code;
		// Customer and supplier balances (ledgers 05 and 14) fall due in January or February.
		// Collecting them posts -cents, which clears each balance.
		if (code.Left(2) == "05" || code.Left(2) == "14")
			p.due[static_cast<size_t>(rng.Between(1, 2))].push_back({account, cents});
		else if ((code == "1501005" || code == "1501006") && cents < 0)
			p.due[6].push_back({account, cents});  // last year's taxes, the balance after the advances
		else if (account == p.wagesDue || account == p.inps || account == p.inail || account == p.withheld ||
				 (account == p.vatAccount && cents < 0))
			p.due[1].push_back({account, cents});
	}
	// debits is positive and credits negative, so these two contra lines bring the entry's total
	// to zero. Example: +500 and -300 on accounts gives -500 and +300 on the opening account.
	opening.push_back({openingAccount, -debits});
	opening.push_back({openingAccount, -credits});
	Post(p.year, p.type, 1, 1, opening);
}

void DemoCompany::PostCollections(Period& p)
{
	// Collections and payments of what fell due: against a bank.
	Rng& rng = *m_pRng;
	// The month's due list, filled by earlier months or by PostOpening. Each item is cleared
	// against a random bank on a day 5..28.
	for (auto& [account, cents] : p.due[static_cast<size_t>(p.month)])
		Post(p.year, p.type, p.month, rng.Between(5, 28), {{account, -cents}, {Bank(), cents}});
}

void DemoCompany::PostSales(Period& p)
{
	Rng& rng = *m_pRng;
	const int year = p.year, type = p.type, month = p.month;
	// Monthly factors on invoice sizes, lowest in August.
	const double season[12] = {0.85, 0.92, 1.05, 1.0, 1.06, 1.1, 1.02, 0.6, 1.05, 1.12, 1.1, 1.03};
	// Invoices to customers: products and goods, with VAT for Italian customers.
	for (int c : p.customers)
	{
		// Each customer has a 50% chance of an invoice this month.
		if (!rng.Chance(0.5))
			continue;
		const bool italian = m_Italian[static_cast<size_t>(c)];
		Lines lines;
		long long net = 0;
		for (int k = rng.Between(1, 4); k > 0; --k)
		{
			const long long cents = Cents(rng.Between(400, 6500) * season[month - 1] * m_dFactor * Noise());
			// 85% of lines go to a product account. Otherwise goods go to 3002001 for Italian
			// customers and 3002002 for the rest.
			lines.push_back({rng.Chance(0.85) ? rng.Pick(p.products) : Acc(italian ? "3002001" : "3002002"), -cents});
			net += cents;
		}
		// Only Italian customers are charged VAT: net 300,000 cents gives 66,000 of VAT and a
		// customer debit of 366,000.
		const long long vat = italian ? net * 22 / 100 : 0;
		lines.push_back({p.vatSales, -vat});
		lines.push_back({c, net + vat});
		p.vatDebit += vat;
		p.sales += net;
		Post(year, type, month, rng.Between(1, 28), lines);
		// Collected two months on. November and December invoices stay on the customer's balance,
		// pass through CloseYear and fall due next year.
		if (month + 2 <= 12)
			p.due[static_cast<size_t>(month + 2)].push_back({c, net + vat});
	}
	// Services: installations, assistance, maintenance contracts.
	for (int k = 0; k < 4 * m_nScale; ++k)
	{
		const int c = rng.Pick(p.customersIt);
		// Amount multiplies by the scale and this divides it out again: the number of service
		// invoices grows with the scale but each one's size does not.
		const long long net = Amount(rng.Between(800, 9000)) / m_nScale;
		const long long vat = net * 22 / 100;
		Post(year, type, month, rng.Between(1, 28), {{rng.Pick(p.services), -net}, {p.vatSales, -vat}, {c, net + vat}});
		p.vatDebit += vat;
		p.sales += net;
		if (month + 2 <= 12)
			p.due[static_cast<size_t>(month + 2)].push_back({c, net + vat});
	}
}

void DemoCompany::Purchase(Period& p, int costAccount, long long net, int supplier, int vatPerc, int payIn)
{
	Rng& rng = *m_pRng;
	// Debits the cost and the VAT on purchases, credits the supplier with the gross. A zero rate
	// drops the VAT line in Post.
	const long long vat = net * vatPerc / 100;
	Post(p.year, p.type, p.month, rng.Between(1, 28), {{costAccount, net}, {p.vatPurchases, vat}, {supplier, -net - vat}});
	p.vatCredit += vat;
	// Paid payIn months later. Anything due after December stays on the supplier's balance for the
	// next year.
	if (p.month + payIn <= 12)
		p.due[static_cast<size_t>(p.month + payIn)].push_back({supplier, -net - vat});
}

void DemoCompany::PostPurchases(Period& p)
{
	// Invoices from suppliers: materials, consumables and services.
	Rng& rng = *m_pRng;
	const int month = p.month;
	// Materials follow the month's sales (about two fifths of them), over the invoices of some suppliers.
	{
		struct Invoice
		{
			int account, supplier;
			double weight;
		};
		std::vector<Invoice> invoices;
		double weights = 0;
		for (int s : p.suppliers)
		{
			if (!rng.Chance(0.4))
				continue;
			for (int k = rng.Between(1, 2); k > 0; --k)
			{
				// 80% of the time a generated material account, otherwise a consumables or goods
				// account from ledger 20.
				const int account = rng.Chance(0.8) ? rng.Pick(p.materials)
													: Acc(rng.Pick(std::vector<const char*>{"2002001", "2002002", "2002003", "2003001"}));
				invoices.push_back({account, s, rng.Between(650, 10400) * Noise()});
				weights += invoices.back().weight;
			}
		}
		// Needs PostSales to have run this month, since p.sales is the month's net sales. If no
		// supplier was drawn there are no invoices and nothing is bought.
		const double target = static_cast<double>(p.sales) * 0.40 * (1.0 + 0.05 * (2.0 * rng.Unit() - 1.0));
		for (const Invoice& i : invoices)
			Purchase(p, i.account, std::llround(target * i.weight / weights), i.supplier, 22, 2);
	}
	const struct
	{
		const char* account;
		double euros;
		int vat;
	} monthlyServices[] = {
		{"2101001", 9500, 22}, {"2101002", 3800, 22}, {"2101003", 1400, 22}, {"2101005", 14000, 10},
		{"2101006", 2600, 10}, {"2102002", 2100, 22}, {"2103001", 4500, 22}, {"2103003", 6000, 0},
		{"2103006", 1200, 22}, {"2103007", 2500, 22}, {"2103008", 1500, 22}, {"2103009", 900, 22},
		{"2501003", 400, 22},  {"2304001", 700, 22},  {"2304002", 2200, 4},  {"2501004", 350, 22},
	};
	for (auto& s : monthlyServices)
		Purchase(p, Acc(s.account), Amount(s.euros), rng.Pick(p.suppliers), s.vat, 1);
	// Ledger 21 sub-account 004 at 1.5% of the month's net sales: 10,000,000 cents of sales gives
	// 150,000.
	Purchase(p, Acc("2101004"), Cents(static_cast<double>(p.sales) / 100.0 * 0.015), rng.Pick(p.suppliers), 22, 1);
	// Agents' commissions (2102001) at 3% of sales, with no VAT.
	Purchase(p, Acc("2102001"), Cents(static_cast<double>(p.sales) / 100.0 * 0.03), rng.Pick(p.suppliers), 0, 1);
	// Quarterly insurance and spring and autumn fairs. Amount scales them with the company.
	if (month % 3 == 0)
		Purchase(p, Acc("2103005"), Amount(6000), rng.Pick(p.suppliers), 0, 1);
	if (month == 4 || month == 10)
		Purchase(p, Acc("2102003"), Amount(12000), rng.Pick(p.suppliers), 22, 2);
}

void DemoCompany::PostRents(Period& p)
{
	// Rents and leases, paid from a bank.
	const struct
	{
		const char* account;
		double euros;
		int vat;
	} rents[] = {{"2201001", 9500, 0}, {"2201002", 4200, 22}, {"2201003", 1800, 22}, {"2201004", 1100, 22}};
	for (auto& r : rents)
	{
		// Rents go straight to a bank on the 1st, with no supplier balance or due date.
		const long long net = Amount(r.euros), vat = net * r.vat / 100;
		Post(p.year, p.type, p.month, 1, {{Acc(r.account), net}, {p.vatPurchases, vat}, {Bank(), -net - vat}});
		p.vatCredit += vat;
	}
}

void DemoCompany::PostWages(Period& p)
{
	// Wages of each cost centre, with the employer's charges; paid the month after.
	Rng& rng = *m_pRng;
	const int month = p.month;
	long long net = 0, social = 0, insurance = 0, tax = 0;
	for (size_t i = 0; i < m_CostCentres.size(); ++i)
	{
		const CostCentre& c = m_CostCentres[i];
		// Each month carries 13/12 of the monthly wage: 12,000 euros becomes 13,000.
		const double months = 13.0 / 12.0;  // the thirteenth month accrues over the year
		const long long gross = Cents(c.monthlyWages * months * m_dFactor * (1 + 0.03 * (2 * rng.Unit() - 1)));
		// For gross 1,300,000 cents: employer 390,000, premium 15,600, severance 89,830, employee
		// 119,470, irpef 273,000, and net due 907,530. Debits and credits both total 1,795,430.
		const long long employer = gross * 30 / 100, premium = gross * 12 / 1000, severance = gross * 691 / 10000;
		const long long employee = gross * 919 / 10000, irpef = gross * 21 / 100;
		const int cc = static_cast<int>(i);
		// Production centres book to 2301001, DIR to 2301003, every other centre to 2301002.
		const char* wages = c.production ? "2301001" : c.code == "DIR" ? "2301003" : "2301002";
		Post(p.year, p.type, month, p.lastDay,
			 {{Acc(wages), gross, cc},
			  {Acc("2302001"), employer, cc},
			  {Acc("2302002"), premium, cc},
			  {Acc("2303001"), severance, cc},
			  {p.inps, -employer - employee},
			  {p.inail, -premium},
			  {p.tfr, -severance},
			  {p.withheld, -irpef},
			  {p.wagesDue, -(gross - employee - irpef)}});
		// Month totals over all centres, scheduled for payment next month.
		net += gross - employee - irpef;
		social += employer + employee;
		insurance += premium;
		tax += irpef;
	}
	// December's amounts stay on the debt accounts, and PostOpening schedules them for January of
	// the next year.
	if (month < 12)
		for (auto [account, cents] : std::initializer_list<std::pair<int, long long>>{
				 {p.wagesDue, -net}, {p.inps, -social}, {p.inail, -insurance}, {p.withheld, -tax}})
			p.due[static_cast<size_t>(month + 1)].push_back({account, cents});
}

void DemoCompany::PostDepreciationAndBanks(Period& p)
{
	Rng& rng = *m_pRng;
	const int year = p.year, type = p.type, month = p.month, lastDay = p.lastDay;
	// Depreciation of the month.
	const struct
	{
		const char* cost;
		const char* fund;
		double euros;
	} depreciation[] = {{"2402001", "0205001", 4500},
						{"2402002", "0205002", 8500},
						{"2402003", "0205003", 1700},
						{"2402004", "0205004", 2600},
						{"2401002", "0102002", 650}};
	for (auto& d : depreciation)
	{
		// Depreciation scales with the company but has no noise, so both series post the same
		// amounts.
		const long long cents = Cents(d.euros * m_nScale);
		Post(year, type, month, lastDay, {{Acc(d.cost), cents}, {Acc(d.fund), -cents}});
	}

	// Banks: charges, mortgage instalment, interest now and then; a rent earned.
	{
		const long long charges = Amount(320);
		Post(year, type, month, lastDay, {{Acc("2601003"), charges}, {Bank(), -charges}});
		// The mortgage instalment pays interest and reduces the mortgage debt (1302001) by the
		// principal.
		const long long interest = Cents(2600.0 * m_nScale), principal = Cents(9000.0 * m_nScale);
		Post(year, type, month, 15,
			 {{Acc("2601002"), interest}, {Acc("1302001"), principal}, {Bank(), -interest - principal}});
		const long long rent = Cents(1500.0 * m_nScale);
		// A rent earned (3201002), paid into a bank on the 5th.
		Post(year, type, month, 5, {{Bank(), rent}, {Acc("3201002"), -rent}});
	}
	if (month % 3 == 0)
	{
		const long long interest = Amount(450);
		Post(year, type, month, lastDay, {{Bank(), interest}, {Acc("3301001"), -interest}});
	}
	if (rng.Chance(0.3))
	{
		const long long refund = Amount(600);
		Post(year, type, month, rng.Between(1, 28), {{Bank(), refund}, {Acc("3201001"), -refund}});
	}
}

void DemoCompany::PostYearEvents(Period& p, const std::map<int, long long>& balances)
{
	Rng& rng = *m_pRng;
	const int year = p.year, type = p.type, month = p.month;
	// A new machine in spring, paid in two months.
	if (month == 4)
		Purchase(p, Acc("0202002"), Amount(140000), rng.Pick(p.suppliers), 22, 2);

	// Taxes: advances in June and November, the year's charge in December on its result.
	if (month == 6 || month == 11)
		Post(year, type, month, 30,
			 {{Acc("0601002"), Cents(35000.0 * m_nScale)},
			  {Acc("0601003"), Cents(30000.0 * m_nScale)},
			  {Bank(), -Cents(65000.0 * m_nScale)}});
	if (month == 12)
	{
		// The difference of a noisy and a plain 18,000 euros per scale step, so stock changes by a
		// random amount around zero, up or down.
		const long long stock = Amount(18000) - Cents(18000.0 * m_nScale);
		Post(year, type, month, 31, {{Acc("0401001"), stock}, {Acc("2004001"), -stock}});
		// Runs after December's sales, purchases, wages, depreciation and stock change, so the
		// taxes see the whole year. The VAT settlement after it touches no cost or revenue
		// account.
		YearTaxes(year, type);
	}
	if (year > m_nFirstYear && month == 5)
	{
		// Last year's result goes to the reserves.
		auto it = balances.find(Acc("1003001"));
		// balances still holds the year's opening here, so this is last year's closing result. A
		// credit (negative) means a profit.
		const long long profit = it == balances.end() ? 0 : -it->second;
		if (profit > 0)
		{
			// A twentieth to the legal reserve, the rest to 1002003. A profit of 2,000,000 cents
			// puts 100,000 in the reserve and 1,900,000 in 1002003.
			const long long legal = profit / 20;
			Post(year, type, month, 15,
				 {{Acc("1003001"), profit}, {Acc("1002001"), -legal}, {Acc("1002003"), legal - profit}});
		}
	}
	// Memorandum accounts: goods of others held, a guarantee given.
	if (month == 3)
		Post(year, type, month, 10, {{Acc("1901001"), Cents(45000.0 * m_nScale)}, {Acc("1901002"), -Cents(45000.0 * m_nScale)}});
	if (month == 9)
		Post(year, type, month, 20, {{Acc("1902001"), Cents(150000.0 * m_nScale)}, {Acc("1902002"), -Cents(150000.0 * m_nScale)}});
}

// Runs last in the month so that the VAT of every earlier step, including April's machine, is
// included.
void DemoCompany::PostVatSettlement(Period& p)
{
	// The month's VAT settled on the VAT account; a debt is paid the month after.
	Post(p.year, p.type, p.month, p.lastDay,
		 {{p.vatSales, p.vatDebit}, {p.vatPurchases, -p.vatCredit}, {p.vatAccount, p.vatCredit - p.vatDebit}});
	// A debt is scheduled for the next month. A credit stays on the VAT account and is carried
	// forward through the year's balances.
	if (p.month < 12 && p.vatDebit > p.vatCredit)
		p.due[static_cast<size_t>(p.month + 1)].push_back({p.vatAccount, p.vatCredit - p.vatDebit});
}

void DemoCompany::CloseYear(int year, int type, std::map<int, long long>& balances)
{
	// The balance-sheet accounts close with their balances; the result goes to the year's result.
	std::map<int, long long> closing;
	long long result = 0;
	// Sums every month, including January's opening entry, so the closing is the full year-end
	// balance.
	for (int account = 0; account < static_cast<int>(m_Accounts.size()); ++account)
		for (int month = 1; month <= 12; ++month)
		{
			const auto& cell = Balance(year, type, account, month);
			const long long cents = cell.first - cell.second;
			const WORD ledgerType = m_Accounts[static_cast<size_t>(account)].ledgerType;
			// Ledger types up to LEDGER_MEMORANDUM carry their balances forward. Costs and
			// revenues go into the result, and summary ledgers are dropped.
			if (ledgerType <= LEDGER_MEMORANDUM)
				closing[account] += cents;
			else if (ledgerType != LEDGER_SUMMARY)
				result += cents;
		}
	// The year's net (debit positive) lands on 1003001, so a profit shows as a credit there.
	// PostYearEvents moves it to the reserves next May.
	closing[Acc("1003001")] += result;
	// Accounts that closed at zero stay in the map, and PostOpening skips them.
	balances = closing;
}

void DemoCompany::SimulateYear(int year, int type, std::map<int, long long>& balances)
{
	// The seed mixes year, series and scale, so each of the four series gets its own fixed
	// sequence.
	m_pRng = std::make_unique<Rng>(static_cast<std::uint64_t>(year) * 1000003u + static_cast<std::uint64_t>(type) * 7919u +
								   static_cast<std::uint64_t>(m_nScale));
	// The forecast is the plan: a little more and steadier.
	m_dFactor = type == 0 ? 1.0 : 1.04;
	m_dNoise = type == 0 ? 0.25 : 0.05;

	// Initialised in member order: the eight account indexes are VAT on sales, VAT on purchases,
	// VAT account, wages due, INPS, INAIL, withholdings and severance fund. Then come the shared
	// vectors and the five service revenue accounts.
	Period p{year,
			 type,
			 0,
			 0,
			 Acc("1501001"),
			 Acc("0601001"),
			 Acc("1501002"),
			 Acc("1701001"),
			 Acc("1601001"),
			 Acc("1601002"),
			 Acc("1501003"),
			 Acc("1201001"),
			 m_Generated[GEN_CUSTOMERS_IT],
			 m_Generated[GEN_CUSTOMERS_IT],
			 m_Generated[GEN_SUPPLIERS_IT],
			 m_Generated[GEN_PRODUCTS],
			 m_Generated[GEN_MATERIALS],
			 {Acc("3101001"), Acc("3101002"), Acc("3101003"), Acc("3101004"), Acc("3101005")}};
	// Sales go to customers of all origins, purchases to Italian and foreign suppliers.
	for (Generated g : {GEN_CUSTOMERS_EU, GEN_CUSTOMERS_WORLD})
		p.customers.insert(p.customers.end(), m_Generated[g].begin(), m_Generated[g].end());
	p.suppliers.insert(p.suppliers.end(), m_Generated[GEN_SUPPLIERS_WORLD].begin(), m_Generated[GEN_SUPPLIERS_WORLD].end());

	// Must come first so that January's collections and payments are already due.
	PostOpening(p, balances);
	for (int month = 1; month <= 12; ++month)
	{
		Step(CString::Formatted("%s dell'esercizio %d, mese %d", type ? "previsione" : "consuntivo", year, month));
		p.month = month;
		p.lastDay = MonthDays(month, year);
		// Month totals restart here, while due keeps what earlier months scheduled.
		p.vatDebit = p.vatCredit = p.sales = 0;
		// The order matters: collections use due lists filled earlier, purchases depend on this
		// month's sales, and the VAT settlement uses the totals of every step before it.
		PostCollections(p);
		PostSales(p);
		PostPurchases(p);
		PostRents(p);
		PostWages(p);
		PostDepreciationAndBanks(p);
		PostYearEvents(p, balances);
		PostVatSettlement(p);
	}
	// Replaces balances with the closing, which the caller passes on as the next year's opening.
	CloseYear(year, type, balances);
}

void DemoCompany::WriteBalances()
{
	Step("saldi mensili");
	TChartOfAccountsBalances b;
	BulkInserter balances(m_Connection, b);
	for (int year = m_nFirstYear; year <= m_nFirstYear + 1; ++year)
		for (int type = 0; type < 2; ++type)
			for (int account = 0; account < static_cast<int>(m_Accounts.size()); ++account)
				for (int month = 1; month <= 12; ++month)
				{
					const auto& cell = Balance(year, type, account, month);
					// Only cells with movement are written, in year, series, account, month order.
					if (cell.first == 0 && cell.second == 0)
						continue;
					b.f_FiscalYear = year;
					b.f_BalanceType = DataEnum(E_BALANCETYPE, static_cast<WORD>(type));
					b.f_Account = m_Accounts[static_cast<size_t>(account)].code;
					b.f_BalanceYear = year;
					b.f_BalanceMonth = month;
					b.f_Debit = static_cast<double>(cell.first) / 100.0;
					b.f_Credit = static_cast<double>(cell.second) / 100.0;
					balances.Insert();
				}
	m_nBalanceRows = balances.Rows();
	TCostCentersBalances c;
	BulkInserter centres(m_Connection, c);
	std::vector<std::uint64_t> keys;
	for (auto& [key, cell] : m_CentreBalances)
		keys.push_back(key);
	// Sorted so rows go in a fixed order, which the unordered map alone would not give.
	std::sort(keys.begin(), keys.end());
	for (std::uint64_t key : keys)
	{
		const auto& cell = m_CentreBalances[key];
		// Undoes CentreKey with the same divisors, from the smallest field up.
		const int month = static_cast<int>(key % 16), account = static_cast<int>(key / 16 % 65536);
		const int centre = static_cast<int>(key / 16 / 65536 % 4096);
		const int type = static_cast<int>(key / 16 / 65536 / 4096 % 2), year = static_cast<int>(key / 16 / 65536 / 4096 / 2);
		c.f_FiscalYear = year;
		c.f_BalanceType = DataEnum(E_BALANCETYPE, static_cast<WORD>(type));
		c.f_CostCenter = m_CostCentres[static_cast<size_t>(centre)].code;
		c.f_Account = m_Accounts[static_cast<size_t>(account)].code;
		c.f_BalanceYear = year;
		c.f_BalanceMonth = month;
		c.f_Debit = static_cast<double>(cell.first) / 100.0;
		c.f_Credit = static_cast<double>(cell.second) / 100.0;
		centres.Insert();
	}
}

// The balances the company starts with, debit positive; the retained earnings even them out.
std::map<int, long long> OpeningBalances(int scale, const std::map<CString, int>& byCode,
										 const std::map<Generated, std::vector<int>>& generated)
{
	const struct
	{
		const char* code;
		double euros;
	} fixed[] = {
		{"0201001", 350000},   {"0201002", 1800000},  {"0202001", 640000},   {"0202002", 920000},
		{"0203001", 180000},   {"0204001", 60000},    {"0204002", 45000},    {"0204003", 120000},
		{"0205001", -540000},  {"0205002", -610000},  {"0205003", -95000},   {"0205004", -130000},
		{"0102002", 40000},    {"0301002", 25000},    {"0302002", 12000},    {"0401001", 310000},
		{"0402001", 420000},   {"0701001", 180000},   {"0701002", 95000},    {"0701003", 60000},
		{"0701004", 40000},    {"0702001", 3500},     {"1001001", -1000000}, {"1002001", -200000},
		{"1002002", -800000},  {"1201001", -420000},  {"1302001", -900000},  {"1501002", -35000},
		{"1601001", -33000},   {"1701001", -58000},   {"1101003", -40000},
	};
	std::map<int, long long> balances;
	long long total = 0;
	for (auto& f : fixed)
	{
		// Fixed balances scale linearly: at scale 2 land is 700,000 euros.
		const long long cents = Cents(f.euros * scale);
		balances[byCode.at(f.code)] = cents;
		total += cents;
	}
	// Customers owe and suppliers are owed the last two months' invoices.
	Rng rng(0x0BE1 + static_cast<std::uint64_t>(scale));
	for (auto [kind, sign, euros] : std::initializer_list<std::tuple<Generated, int, double>>{
			 {GEN_CUSTOMERS_IT, 1, 15000.0},
			 {GEN_CUSTOMERS_EU, 1, 12000.0},
			 {GEN_SUPPLIERS_IT, -1, 16000.0},
			 {GEN_SUPPLIERS_WORLD, -1, 9000.0}})
		for (int account : generated.at(kind))
		{
			// Each customer or supplier gets between 0.3 and 1.3 times the base, with sign +1 for
			// a debit balance and -1 for a credit.
			const long long cents = sign * Cents(euros * (0.3 + rng.Unit()));
			balances[account] = cents;
			total += cents;
		}
	// Retained earnings take the opposite of everything else, so the opening balances sum to zero
	// and PostOpening's entry balances.
	balances[byCode.at("1002003")] = -total;
	return balances;
}

DemoCompanySummary DemoCompany::Create()
{
	MakeChart();
	MakeCostCentresAndJobs();
	// Sized after MakeChart, since Balance indexes by account count: two years, two series, twelve
	// months.
	m_Balances.assign(2 * 2 * m_Accounts.size() * 12, {0, 0});
	for (int i = 0; i < static_cast<int>(m_CostCentres.size()); ++i)
	{
		const CostCentre& c = m_CostCentres[static_cast<size_t>(i)];
		// Production centres serve the production pool, COM and MKT the commercial pool,
		// production plus COM the sales pool, and every centre the general pool.
		const bool commercial = c.code == "COM" || c.code == "MKT";
		if (c.production)
			m_Pools[POOL_PRODUCTION].push_back(i);
		if (commercial)
			m_Pools[POOL_COMMERCIAL].push_back(i);
		if (c.production || c.code == "COM")
			m_Pools[POOL_SALES].push_back(i);
		m_Pools[POOL_GENERAL].push_back(i);
	}
	// Bank accounts that Bank() draws from for collections and payments.
	for (const char* bank : {"0701001", "0701002", "0701003", "0701004"})
		m_Banks.push_back(Acc(bank));
	m_Italian.assign(m_Accounts.size(), 0);
	for (int c : m_Generated[GEN_CUSTOMERS_IT])
		m_Italian[static_cast<size_t>(c)] = 1;
	// Tables are emptied before writing, all inside the caller's transaction, so an abort restores
	// the previous rows.
	for (const char* table : DemoTables())
		m_Connection.ExecuteSQL(CString::Formatted("DELETE FROM %s", table));
	WriteRegisters();

	m_pEntry = std::make_unique<TCostAccEntriesDetail>();
	m_pEntries = std::make_unique<BulkInserter>(m_Connection, *m_pEntry);
	// Both years of the ledger first: the second year opens with the first one's closing.
	std::map<int, long long> ledger = OpeningBalances(m_nScale, m_ByCode, m_Generated);
	const std::map<int, long long> firstOpening = ledger;
	// The actual series runs first for both years, since the second year opens with the first
	// year's closing.
	SimulateYear(m_nFirstYear, 0, ledger);
	const std::map<int, long long> secondOpening = ledger;
	SimulateYear(m_nFirstYear + 1, 0, ledger);
	std::map<int, long long> forecast = firstOpening;
	// The forecasts start from the same openings as the actual years. The second forecast year
	// opens with the actual first-year closing, not the forecast one.
	SimulateYear(m_nFirstYear, 1, forecast);
	forecast = secondOpening;
	SimulateYear(m_nFirstYear + 1, 1, forecast);
	WriteBalances();

	DemoCompanySummary summary;
	summary.firstYear = m_nFirstYear;
	summary.lastYear = m_nFirstYear + 1;
	summary.accounts = static_cast<long>(m_Accounts.size());
	summary.costCenters = static_cast<long>(m_CostCentres.size());
	summary.jobs = static_cast<long>(m_Jobs.size());
	// Read before the reset below drops the inserter and its counter.
	summary.entries = m_pEntries->Rows();
	summary.balances = m_nBalanceRows;
	m_pEntries.reset();
	return summary;
}

}  // namespace

std::vector<CString> TablesWithCompanyData(SqlConnection& connection)
{
	// Collects the demo tables that exist and hold at least one row. A table not yet created
	// counts as empty.
	std::vector<CString> held;
	try
	{
		for (const char* table : DemoTables())
			if (connection.Db().TableExists(table))
			{
				// One row is enough to tell a table is not empty.
				auto st = connection.Db().Prepare(CString::Formatted("SELECT 1 FROM %s LIMIT 1", table).str());
				if (st->Step())
					held.emplace_back(table);
			}
	}
	catch (const plv::db::DbError& e)
	{
		// Driver errors reach the caller as SqlException, as in CreateDemoCompany.
		throw SqlException(e.what());
	}
	return held;
}

DemoCompanySummary CreateDemoCompany(SqlConnection& connection, int scale)
{
	// Checked before anything is written, so a bad scale leaves the database untouched.
	if (scale < 1 || scale > kMaxDemoScale)
		throw std::invalid_argument("the demo company's scale goes from 1 to " + std::to_string(kMaxDemoScale));
	if (!RegisterHostSchema(connection))
		throw SqlException("Impossibile creare le tabelle del gestionale.");
	// The application year if set, otherwise the current date's year. The company covers that year
	// and the one before.
	const int lastYear = AfxGetApplicationYear() ? AfxGetApplicationYear() : AfxGetApplicationDate().Year();
	// Create, from the DELETEs through the balances, runs in this one transaction, so the database
	// ends up with either a complete company or its previous data.
	connection.BeginTransaction();
	try
	{
		DemoCompanySummary summary = DemoCompany(connection, scale, lastYear).Create();
		connection.CommitTransaction();
		return summary;
	}
	catch (const plv::db::DbError& e)
	{
		// Driver errors are rolled back and turned into SqlException.
		connection.RollbackTransaction();
		throw SqlException(e.what());
	}
	catch (...)
	{
		// Any other exception (an abort, an unbalanced posting, an unknown account code) is rolled
		// back and rethrown unchanged.
		connection.RollbackTransaction();
		throw;
	}
}

}  // namespace erp
