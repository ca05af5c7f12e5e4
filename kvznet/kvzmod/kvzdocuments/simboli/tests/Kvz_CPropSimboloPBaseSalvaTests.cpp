// Saving a base-plan symbol through its form, then valuing it with the formula engine: an
// account range and a ticked list with signs; a save that fails writes nothing and keeps the
// form open; the splits a tick asks for are written by the save, with their base-plan months.
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CPropSimboloPBaseDoc.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/tests/KvzDocumentsFixture.h"
#include "platform/erp/erpsetup/CompanySetup.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Settings.h"
#include "platform/plvges/FormDriver.h"
#include "platform/plvoledb/driver/Driver.h"

namespace {

const char* const kConti = "Conti";
const int kAnno = 2026;

// Fixture for the base-plan symbol form. SetUp builds the company tables and the accounts and
// monthly balances that every test values. The helpers open a new symbol form, tick account rows
// and run a formula through the engine for all twelve months.
class SalvaSimboloPBase : public KvzDocumentsLibrary
{
protected:
	void SetUp() override
	{
		KvzDocumentsLibrary::SetUp();
		// The company setup and inserts run only when the base fixture neither skipped the test
		// nor failed fatally.
		if (IsSkipped() || HasFatalFailure())
			return;
		erp::SetupCompanyDatabase(*m_pConn);
		// Settings are read from a folder under the test's own folder. TearDown resets the root to
		// empty so a later test does not inherit it.
		AfxSetSettingsRoot(CString((m_Folder / "settings").string()));
		AfxSetApplicationDate(DataDate(15, 3, kAnno));
		Conto("3001001", "Vendite Italia");
		Conto("3001002", "Vendite estero");
		Conto("4001001", "Acquisti");
		// Balances by month: 3001001 m*10, 3001002 m*100, 4001001 7 every month.
		long id = 0;
		// The balances make each symbol's expected value a simple function of the month. In month
		// 3 the rows hold 30, 300 and 7, so a range over 3001001..3001002 gives 330, which is
		// 3*110.
		for (int mese = 1; mese <= 12; ++mese)
		{
			// The pre-increment numbers the 36 rows 1..36, which Riga turns into IDPianoBase
			// 100001..100036, one per row.
			Riga(++id, "3001001", mese, mese * 10.0);
			Riga(++id, "3001002", mese, mese * 100.0);
			Riga(++id, "4001001", mese, 7.0);
		}
	}
	void TearDown() override
	{
		KvzDocumentsLibrary::TearDown();
		// This runs after the base TearDown, so the base fixture still sees the test's settings
		// root while it tears down.
		AfxSetSettingsRoot(CString());
	}

	void Conto(const char* conto, const char* descrizione)
	{
		Kvz_TAnagContiKvz c;
		c.f_Esercizio = kAnno;
		c.f_ContoKvz = conto;
		c.f_Descrizione = descrizione;
		c.f_TipoConto = DataEnum(E_TIPOCONTO, 0);
		Inserisci(c);
	}
	void Riga(long id, const char* conto, int mese, double saldo)
	{
		Kvz_TPianoBaseRighe r;
		r.f_IDPianoBase = 100000 + id;
		r.f_Mese = mese;
		r.f_ContoKvz = conto;
		r.f_Esercizio = kAnno;
		r.f_TipoMastro = DataEnum(E_TIPOMASTRO, 3);
		r.f_SaldoContabile = saldo;
		Inserisci(r);
	}

	// Adds up the rows of the symbol registry, the symbol definitions and the account selections
	// over all symbols. Zero means no symbol of the test left anything in any of the three tables.
	long RigheSimboli()
	{
		return Numero("SELECT COUNT(*) FROM Kvz_AnagSimboli") + Numero("SELECT COUNT(*) FROM Kvz_SimboliPianoBase") +
			   Numero("SELECT COUNT(*) FROM Kvz_ElencoContiSimboloPBase");
	}

	// A new symbol reading the balance of the formula's year and month.
	FormDriver Nuovo(const char* nome)
	{
		// EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns
		// a value. A null document still goes into the FormDriver.
		auto* pDoc = Open<Kvz_CPropSimboloPBaseDoc>("BDPropSimboloPBase");
		EXPECT_NE(pDoc, nullptr);
		FormDriver form(pDoc);
		// CE is the same model that Valuta passes to the engine.
		EXPECT_TRUE(form.Type("PB_SYMB_MODELLO", "CE")) << form.GetLastError();
		EXPECT_TRUE(form.Type("PB_SYMB_NOME_SIMBOLO", nome)) << form.GetLastError();
		EXPECT_TRUE(form.Press("PB_SYMB_SEL_SALDO")) << form.GetLastError();
		return form;
	}
	// Searches the grid row by row on the Codice cell and returns the first match. When no row
	// matches, it records a non-fatal failure and returns -1.
	int RigaConto(FormDriver& form, const char* conto)
	{
		for (int i = 0; i < form.RowCount(kConti); ++i)
			if (form.Cell(kConti, i, "Codice") == conto)
				return i;
		ADD_FAILURE() << "no row " << conto;
		return -1;
	}
	// Selects the account's row and sets its S cell to Si. When segno is given it also types it
	// into Oper; a null segno leaves Oper as the form set it.
	void Spunta(FormDriver& form, const char* conto, const char* segno = nullptr)
	{
		const int i = RigaConto(form, conto);
		// An ASSERT here returns from Spunta only, so the calling test keeps running after the
		// failure is recorded.
		ASSERT_TRUE(form.SelectRow(kConti, i)) << form.GetLastError();
		ASSERT_TRUE(form.TypeCell(kConti, i, "S", "Si")) << form.GetLastError();
		if (segno)
		{
			ASSERT_TRUE(form.TypeCell(kConti, i, "Oper", segno)) << form.GetLastError();
		}
	}

	// Values a formula for year kAnno, months 1 to 12, model CE. The result at index 0 is month 1
	// and the one at index 11 is month 12, the same order PerMese builds.
	std::vector<double> Valuta(const char* formula)
	{
		CMessages messaggi;
		Kvz_New_MngFormula f(&messaggi, nullptr);
		f.AttachDefault(DataInt(kAnno), DataInt(1), DataInt(12), DataStr("CE"), DataEnum(E_KVZ_TIPODATOPBASE, 0),
						DataEnum());
		f.AttachFormula(formula);
		EXPECT_TRUE(f.Eval()) << formula;
		std::vector<double> v;
		for (int m = 0; m < 12; ++m)
			v.push_back(f.GetResult(m).GetValue());
		return v;
	}
	// Builds the expected vector as f(1)..f(12), to compare directly with Valuta's output.
	static std::vector<double> PerMese(double (*f)(int))
	{
		std::vector<double> v;
		for (int m = 1; m <= 12; ++m)
			v.push_back(f(m));
		return v;
	}
};

// The list symbol adds 3001002 and subtracts 4001001, so it is 100m-7. The difference with the
// range is 110m-(100m-7) = 10m+7; in month 3 that is 330-293 = 37.
TEST_F(SalvaSimboloPBase, ARangeAndATickedListAreSavedAndValuedByTheEngine)
{
	{
		FormDriver form = Nuovo("INTERVALLO");
		ASSERT_TRUE(form.Type("PB_SYMB_OPE_CONTO", "Compreso tra")) << form.GetLastError();
		ASSERT_TRUE(form.Type("PB_SYMB_CONTO_DA", "3001001"));
		ASSERT_TRUE(form.Type("PB_SYMB_CONTO_A", "3001002"));
		ASSERT_TRUE(form.Save()) << form.GetLastError();
		EXPECT_FALSE(form.IsOpen());
	}
	// A range symbol stores its bounds in the definition and writes no row into the
	// account-selection table.
	EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_ElencoContiSimboloPBase"), 0);
	EXPECT_EQ(Valuta("_INTERVALLO"), PerMese([](int m) { return m * 110.0; }));

	{
		FormDriver form = Nuovo("ELENCO");
		Spunta(form, "3001002");
		Spunta(form, "4001001", "Sottrae");
		// The list is saved through RunBatch instead of Save. Both paths are expected to close the
		// form.
		ASSERT_TRUE(form.RunBatch()) << form.GetLastError();
		EXPECT_FALSE(form.IsOpen());
	}
	EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_ElencoContiSimboloPBase WHERE NomeSimbolo = 'ELENCO'"), 2);
	EXPECT_EQ(Numero("SELECT TipoSimbolo FROM Kvz_AnagSimboli WHERE NomeSimbolo = 'ELENCO'"),
			  static_cast<long>(DataEnum(E_KVZ_TIPOSIMBOLO, 0).GetValue()));
	EXPECT_EQ(Valuta("_ELENCO"), PerMese([](int m) { return m * 100.0 - 7.0; }));
	EXPECT_EQ(Valuta("_INTERVALLO-_ELENCO"), PerMese([](int m) { return m * 10.0 + 7.0; }));
}

// In each case the save must be refused with exactly the given message, the form must stay open
// and no symbol row may exist in any of the three tables.
TEST_F(SalvaSimboloPBase, TheChecksRefuseAndKeepTheFormOpen)
{
	// Each case holds the symbol name, the fields to fill in order and the expected message. A
	// field value of Si means the field is pressed instead of typed.
	const struct
	{
		const char* nome;
		std::vector<std::pair<const char*, const char*>> campi;
		const char* messaggio;
	} casi[] = {
		{"", {}, "Indicare il nome del simbolo."},
		{"UTILE_1", {}, "Carattere '_' non ammesso. Il nome del simbolo puo' contenere soltanto numeri e lettere."},
		{"123", {}, "Selezionare almeno un conto."},
		{"UNO", {{"PB_SYMB_OPE_CONTO", "="}}, "Indicare il conto."},
		{"UNO",
		 {{"PB_SYMB_OPE_CONTO", "="}, {"PB_SYMB_CONTO_DA", "3001001"}, {"PB_SYMB_F_AGGREG", "Nessuna"},
		  {"PB_SYMB_OPE_MESE", "Compreso tra"}, {"PB_SYMB_WHERE_MESE_CONST_A", "Si"}, {"PB_SYMB_MESE_A", "4"}},
		 "La condizione di estrazione e di ricerca indicata non e' univoca (estrae piu' di una riga dal database)."},
	};
	for (const auto& c : casi)
	{
		FormDriver form = Nuovo(c.nome);
		for (const auto& [campo, valore] : c.campi)
		{
			if (std::string(valore) == "Si")
				ASSERT_TRUE(form.Press(campo)) << campo << form.GetLastError();
			else
				ASSERT_TRUE(form.Type(campo, valore)) << campo << form.GetLastError();
		}
		// Clearing the recorded messages first makes LastMessage the one produced by this save.
		m_Ui.Clear();
		EXPECT_FALSE(form.Save()) << c.messaggio;
		EXPECT_EQ(m_Ui.LastMessage(), c.messaggio);
		EXPECT_TRUE(form.IsOpen());
		// RigheSimboli counts across all symbols, so this also proves no earlier case left a row
		// behind.
		EXPECT_EQ(RigheSimboli(), 0);
		// Cancelling closes this form so the next case starts from a new document.
		EXPECT_TRUE(form.Press("Annulla"));
	}
}

// A condition over accounts of several grouping levels takes the same amounts more than once:
// the save says so and goes on.
TEST_F(SalvaSimboloPBase, AConditionOverSeveralLevelsIsSaidAndSaved)
{
	// Adds two grouping accounts for the year. The updates below link 3001001 and 3001002 to 3001,
	// and 3001 to 30, giving three levels.
	Conto("30", "Ricavi");
	Conto("3001", "Vendite");
	// The LIKE pattern also matches 3001 itself, which the <> keeps out so it does not become its
	// own parent.
	m_pConn->ExecuteSQL("UPDATE Kvz_AnagConti SET ContoKvzPadre = '3001' WHERE ContoKvz LIKE '3001%' AND ContoKvz <> '3001'");
	m_pConn->ExecuteSQL("UPDATE Kvz_AnagConti SET ContoKvzPadre = '30' WHERE ContoKvz = '3001'");
	// LIVELLI's range takes in all three levels, as its warning lists. FOGLIE covers only the leaf
	// accounts and GRUPPO names just 3001, so neither is warned about.
	const struct
	{
		const char* nome;
		const char* ope;
		const char* da;
		const char* a;
		const char* avviso;  // null: nothing said
	} casi[] = {
		{"LIVELLI", "Compreso tra", "3", "3999999",
		 "Il simbolo LIVELLI prende conti di piu' livelli del raggruppamento (livello 1: 30, livello 2: 3001, livello 3: "
		 "3001001): gli importi di un conto sono anche nei conti che lo raggruppano e verrebbero contati piu' volte."},
		{"FOGLIE", "Compreso tra", "3001001", "3001999", nullptr},
		{"GRUPPO", "=", "3001", nullptr, nullptr},
	};
	for (const auto& c : casi)
	{
		// Labels any failure in this iteration with the case's symbol name.
		SCOPED_TRACE(c.nome);
		FormDriver form = Nuovo(c.nome);
		ASSERT_TRUE(form.Type("PB_SYMB_OPE_CONTO", c.ope)) << form.GetLastError();
		ASSERT_TRUE(form.Type("PB_SYMB_CONTO_DA", c.da));
		if (c.a)
		{
			ASSERT_TRUE(form.Type("PB_SYMB_CONTO_A", c.a));
		}
		m_Ui.Clear();
		ASSERT_TRUE(form.Save()) << form.GetLastError();
		if (c.avviso)
		{
			// Exactly one message, shown as a warning with an OK button, and the save above still
			// succeeded.
			ASSERT_EQ(m_Ui.Messages().size(), 1u);
			EXPECT_EQ(m_Ui.LastMessage(), c.avviso);
			EXPECT_EQ(m_Ui.Messages()[0].type, UINT(MB_OK | MB_ICONWARNING));
		}
		else
			EXPECT_TRUE(m_Ui.Messages().empty());
	}
	// All three symbols were saved, so the warning did not stop LIVELLI.
	EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_SimboliPianoBase"), 3);
}

TEST_F(SalvaSimboloPBase, ASaveThatFailsPartWayWritesNothing)
{
	FormDriver form = Nuovo("ROTTO");
	Spunta(form, "3001001");
	// The registry and the definition go in, the selection cannot.
	m_pConn->ExecuteSQL("DROP TABLE Kvz_ElencoContiSimboloPBase");
	m_Ui.Clear();
	EXPECT_FALSE(form.Save());
	EXPECT_TRUE(form.IsOpen());
	EXPECT_FALSE(m_Ui.Messages().empty());
	// Only the registry and definition tables are counted, because RigheSimboli also queries the
	// dropped table. Both staying at zero shows their rows were not kept.
	EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_AnagSimboli") + Numero("SELECT COUNT(*) FROM Kvz_SimboliPianoBase"), 0);
}

// Adds a host cost centre, PRD, that starts with no split, and the host's fiscal year 2026.
class SplitSimbolo : public SalvaSimboloPBase
{
protected:
	void SetUp() override
	{
		SalvaSimboloPBase::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		// A cost centre of the host that no account is split over yet.
		m_pConn->ExecuteSQL("INSERT INTO Erp_CostCenters (CostCenter, Description) VALUES ('PRD', 'Produzione')");
		m_pConn->ExecuteSQL("INSERT INTO Erp_FiscalYears (FiscalYear, StartDate, EndDate) VALUES (2026, '2026-01-01', "
							"'2026-12-31')");
	}
	// Ticks the account, loads the host's cost centres into its grid and ticks PRD.
	void SpuntaCdc(FormDriver& form)
	{
		// Ticks 4001001, loads the host's cost centres into the second grid and searches it for
		// PRD by Codice. The last match wins, and ASSERT_GE stops here if PRD is missing.
		Spunta(form, "4001001");
		ASSERT_TRUE(form.Press("Carica da tabelle")) << form.GetLastError();
		const char* grid = "Commesse/Centri di costo2";
		int riga = -1;
		for (int i = 0; i < form.RowCount(grid); ++i)
			if (form.Cell(grid, i, "Codice") == "PRD")
				riga = i;
		ASSERT_GE(riga, 0);
		ASSERT_TRUE(form.SelectRow(grid, riga));
		ASSERT_TRUE(form.TypeCell(grid, riga, "S", "Si")) << form.GetLastError();
	}
	// Counts every row of the split table, for any account or cost centre.
	long Split() { return Numero("SELECT COUNT(*) FROM Kvz_CentriCommPianoConti"); }
};

TEST_F(SplitSimbolo, TheSplitATickAsksForIsWrittenBySavingWithItsTwelveMonths)
{
	FormDriver form = Nuovo("CONCDC");
	SpuntaCdc(form);
	// Ticking alone writes no split row; the rows below appear only after Save.
	EXPECT_EQ(Split(), 0);  // the tick writes nothing
	ASSERT_TRUE(form.Save()) << form.GetLastError();
	EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE ContoKvz = '4001001' AND CentroCommessa = "
					 "'PRD' AND InseritoDaSimbolo = 1"),
			  1);
	EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_PianoBaseT WHERE ContoKvz = '4001001' AND CentroCommessa = 'PRD'"), 1);
	EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE ContoKvz = '4001001' AND CentroCommessa = 'PRD' AND "
					 "SaldoContabile = 0 AND TotaleAssestato = 0"),
			  12);
}

// Editing the symbol again (as the formula editor opens it) and unticking the cost centre: the
// split and its months go when every amount of every month is zero, and stay otherwise.
TEST_F(SplitSimbolo, UntickingRemovesTheSplitAndItsMonthsOnlyWhenEveryAmountIsZero)
{
	// Both passes share one database. The first pass must remove everything it wrote, or the
	// counts expected in the second pass would be too high.
	for (const bool bConImporto : {false, true})
	{
		const char* nome = bConImporto ? "CONRATEO" : "AZERO";
		{
			FormDriver form = Nuovo(nome);
			SpuntaCdc(form);
			ASSERT_TRUE(form.Save()) << form.GetLastError();
		}
		// Only April's accrual is set. The balance and adjusted total stay zero, yet this split is
		// expected to be kept.
		if (bConImporto)  // an accrual only: the adjusted total stays zero
			m_pConn->ExecuteSQL("UPDATE Kvz_PianoBaseR SET ImportoRateo = 5 WHERE CentroCommessa = 'PRD' AND Mese = 4");

		// Opens the document the way the formula editor does. The mode, model and symbol name are
		// set directly on the document and then CaricaSimbolo is called, with no typing in the
		// form.
		auto* pDoc = Open<Kvz_CPropSimboloPBaseDoc>("BDPropSimboloPBase");
		ASSERT_NE(pDoc, nullptr);
		FormDriver form(pDoc);
		pDoc->m_ModoDoc = DataEnum(E_KVZ_MODODOCSIMBOLO, 1);
		pDoc->m_Modello = "CE";
		pDoc->m_NomeSimbolo = nome;
		pDoc->CaricaSimbolo();
		// With only selected accounts shown, the extraction must list just 4001001, still ticked,
		// with PRD ticked in its cost-centre grid.
		pDoc->m_VisSoloSel = TRUE;
		pDoc->m_VisTutti = FALSE;
		ASSERT_TRUE(form.Press("Estrai conti"));
		ASSERT_EQ(form.RowCount(kConti), 1);
		EXPECT_EQ(form.Cell(kConti, 0, "S"), "Si");
		const char* grid = "Commesse/Centri di costo2";
		ASSERT_EQ(form.RowCount(grid), 1);
		EXPECT_EQ(form.Cell(grid, 0, "S"), "Si");
		ASSERT_TRUE(form.SelectRow(grid, 0));
		ASSERT_TRUE(form.TypeCell(grid, 0, "S", "No")) << form.GetLastError();
		ASSERT_TRUE(form.Save()) << form.GetLastError();

		// The AZERO pass expects 0, so the split, its header and its 12 month rows are all gone.
		// The CONRATEO pass expects 1, so one split with its header and 12 months remains.
		const long attese = bConImporto ? 1 : 0;
		EXPECT_EQ(Split(), attese) << nome;  // a split with an amount stays with its months
		EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_PianoBaseT WHERE CentroCommessa = 'PRD'"), attese) << nome;
		EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE CentroCommessa = 'PRD'"), attese * 12) << nome;
		// In both passes the account stays selected in the symbol, with an empty cost centre.
		EXPECT_EQ(Numero(std::string("SELECT COUNT(*) FROM Kvz_ElencoContiSimboloPBase WHERE NomeSimbolo = '") + nome +
						 "' AND ContoSelez = '4001001' AND CentroCommessa = ''"),
				  1);
	}
}

TEST_F(SplitSimbolo, AFailingIdManagerWritesNoHeaderAndNoSymbol)
{
	FormDriver form = Nuovo("SENZAID");
	SpuntaCdc(form);
	// With the identifier table gone, the save cannot take an identifier for the new base-plan
	// header.
	m_pConn->ExecuteSQL("DROP TABLE Kvz_IDDocumenti");  // no identifier can be taken
	m_Ui.Clear();
	EXPECT_FALSE(form.Save());
	EXPECT_TRUE(form.IsOpen());
	EXPECT_FALSE(m_Ui.LastMessage().IsEmpty());  // the counter's error, shown
	EXPECT_EQ(Numero("SELECT COUNT(*) FROM Kvz_PianoBaseT") + Numero("SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE "
																	 "CentroCommessa = 'PRD'"),
			  0);
	// Neither the split nor any of the symbol's three tables got a row.
	EXPECT_EQ(Split() + RigheSimboli(), 0);
}

// The form is opened without Nuovo, so it has no symbol name or model. The cost centres are
// extracted first, while the accounts grid stays empty.
TEST_F(SplitSimbolo, ACostCentreTickedWithoutAnAccountWritesNothing)
{
	auto* pDoc = Open<Kvz_CPropSimboloPBaseDoc>("BDPropSimboloPBase");
	ASSERT_NE(pDoc, nullptr);
	FormDriver form(pDoc);
	ASSERT_TRUE(form.Press("PB_SYMB_CDC_COMM")) << form.GetLastError();
	ASSERT_TRUE(form.Press("PB_SYMB_ENTRAMBI"));
	ASSERT_TRUE(form.Press("Estrai Cdc/Commesse"));
	const char* grid = "Commesse/Centri di costo1";
	ASSERT_GE(form.RowCount(grid), 1);
	EXPECT_EQ(form.RowCount(kConti), 0);  // PRD is linked to no account
	ASSERT_TRUE(form.TypeCell(grid, 0, "S", "Si")) << form.GetLastError();
	// Ticking a cost centre in the form writes no split row by itself.
	EXPECT_EQ(Split(), 0);
	ASSERT_TRUE(form.Press("Annulla"));
	// Cancelling writes neither a split nor any symbol row.
	EXPECT_EQ(Split() + RigheSimboli(), 0);
}

}  // namespace

namespace {

// The symbols that the command line defined on a copy of the imported demo company (the test
// kvz_simbolo_salva of the host): valued by the engine, and by the reclassification run that the
// binary runs over a model row using both; each month equals the base-plan balances by hand.
class SimboloDaRigaDiComando : public KvzDocumentsLibrary
{
protected:
	// Returns the first column of the first result row. Integer results are converted to double,
	// and any other type gives 0.
	static double Valore(SqlConnection& db, const std::string& sql)
	{
		auto st = db.Db().Prepare(sql);
		EXPECT_TRUE(st->Step()) << sql;
		const plv::db::Value v = st->Column(0);
		return std::holds_alternative<double>(v)		 ? std::get<double>(v)
			   : std::holds_alternative<std::int64_t>(v) ? static_cast<double>(std::get<std::int64_t>(v))
														 : 0.0;
	}
	// Sums the accounting balances of year 2026 and the given month under an extra SQL condition.
	// COALESCE turns an empty match into 0.
	static double Somma(SqlConnection& db, const std::string& conti, int mese)
	{
		return Valore(db, "SELECT COALESCE(SUM(SaldoContabile), 0) FROM Kvz_PianoBaseR WHERE Esercizio = 2026 AND Mese = " +
							  std::to_string(mese) + " AND " + conti);
	}
};

TEST_F(SimboloDaRigaDiComando, TheEngineAndTheRunValueWhatTheCommandLineSaved)
{
	// Both variables must be set; otherwise the test is skipped, because it needs the demo
	// database and the binary.
	const char* szDb = std::getenv("KVZ_SIMBOLO_DB");
	const char* szKvz = std::getenv("KVZ_BINARY");
	if (!szDb || !szKvz)
		GTEST_SKIP() << "run by the host's test kvz_simbolo_salva_valori";
	auto pDemo = SqlConnection::Open(CString(szDb), SqlConnection::OPEN_EXISTING);
	ASSERT_TRUE(pDemo);
	// Expected values: immob is the sum over 0201001..0201002; netto is 0201002 minus 0102002, for
	// the same month.
	auto immob = [&](int m) { return Somma(*pDemo, "ContoKvz BETWEEN '0201001' AND '0201002'", m); };
	auto netto = [&](int m) {
		return Somma(*pDemo, "ContoKvz = '0201002'", m) - Somma(*pDemo, "ContoKvz = '0102002'", m);
	};
	// These guards stop the checks from passing as 0 = 0, or with two symbols that give the same
	// value.
	ASSERT_NE(immob(1), 0.0);  // the months are not trivially zero
	ASSERT_NE(netto(1), immob(1));

	// The engine works on the default connection. It points at the demo database while the
	// formulas are valued and goes back to the fixture's connection afterwards.
	AfxSetDefaultSqlConnection(pDemo.get());
	for (const auto& [formula, atteso] : {std::pair{"_IMMOB", std::function<double(int)>(immob)},
										  std::pair{"_NETTO", std::function<double(int)>(netto)}})
	{
		CMessages messaggi;
		Kvz_New_MngFormula f(&messaggi, nullptr);
		f.AttachDefault(DataInt(2026), DataInt(1), DataInt(12), DataStr("CE"), DataEnum(E_KVZ_TIPODATOPBASE, 0),
						DataEnum());
		f.AttachFormula(formula);
		ASSERT_TRUE(f.Eval()) << formula;
		for (int m = 1; m <= 12; ++m)
			EXPECT_NEAR(f.GetResult(m - 1).GetValue(), atteso(m), 0.005) << formula << " month " << m;
	}
	AfxSetDefaultSqlConnection(m_pConn.get());

	// The model whose row uses both symbols (made by the command line after them), computed by the run.
	ASSERT_EQ(Valore(*pDemo, "SELECT COUNT(*) FROM Kvz_RiclassificazioneRighe WHERE Esercizio = 2026 AND "
							 "ModelloRiclassific = 'CE' AND CodRiclassificato = 'R1' AND Formula = '_IMMOB-_NETTO'"),
			  1.0);
	// Runs the binary as a separate process on the same database file, for year 2026, month 12 and
	// model CE. It must exit with 0.
	const std::string comando = std::string(szKvz) + " --db " + szDb +
								" open KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026"
								" --set RCL_PBASE_MESE=12 --set RCL_PBASE_MODELLO=CE --run";
	ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
	// For every month, the value the run wrote for R1 must equal immob minus netto taken directly
	// from the balances.
	for (int m = 1; m <= 12; ++m)
		EXPECT_NEAR(Valore(*pDemo, "SELECT Valore FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific "
								   "= 'CE' AND CodRiclassificato = 'R1' AND Mese = " +
									   std::to_string(m)),
					immob(m) - netto(m), 0.005)
			<< "month " << m;
}

}  // namespace
