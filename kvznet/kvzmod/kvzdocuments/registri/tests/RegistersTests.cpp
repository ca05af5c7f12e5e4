// The code-list registers, the module parameters and the companies register, driven through
// their forms as a user would.
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodiciRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeAziendeDoc.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeCodBudgetDoc.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeCodRaggruppDoc.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeCodRiclassificatoDoc.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeModelliRiclassificDoc.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeParamDoc.h"
#include "kvznet/kvzmod/kvzdocuments/tests/KvzDocumentsFixture.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvges/FormDriver.h"

namespace {

// Fixture for the register forms: every test runs with the application date at 15 June 2026, so
// codes and symbols land under 2026 and a creation date can be compared, and registers without a
// template are opened through a document set of its own.
class Registers : public KvzDocumentsLibrary
{
protected:
	void SetUp() override
	{
		KvzDocumentsLibrary::SetUp();
		// When the base fixture skipped or failed fatally, neither the date nor the document set
		// is set up, and the test body is expected not to run.
		if (IsSkipped() || HasFatalFailure())
			return;
		AfxSetApplicationDate(DataDate(15, 6, 2026));
		// A fresh set for each test, so documents opened from classes in one test never reach the
		// next.
		m_pOpened = std::make_unique<CDocumentSet>();
	}
	void TearDown() override
	{
		// The set is destroyed before the base TearDown runs, so the documents it opened go while
		// the library fixture that backs them still exists.
		m_pOpened.reset();
		KvzDocumentsLibrary::TearDown();
	}

	// The registers that no template opens, from their classes.
	template <class Doc, class View>
	FormDriver OpenClasses()
	{
		// The document, its CMasterFrame frame and its view are built from runtime classes and
		// kept in m_pOpened.
		return FormDriver(m_pOpened->Open(RUNTIME_CLASS(Doc), RUNTIME_CLASS(CMasterFrame), RUNTIME_CLASS(View)));
	}
	// Opened through the base fixture's template lookup and driven as a generic form document.
	FormDriver OpenTemplate(const char* templateName) { return FormDriver(Open<CAbstractFormDoc>(templateName)); }

	// The texts of every message the UI recorded since the last m_Ui.Clear, in the order shown, so
	// a test can compare the whole sequence and not only the last one.
	std::vector<CString> Shown() const
	{
		std::vector<CString> texts;
		for (const ShownMessage& m : m_Ui.Messages())
			texts.push_back(m.text);
		return texts;
	}

	std::unique_ptr<CDocumentSet> m_pOpened;
};

// ---- code lists ------------------------------------------------------------------------------

TEST_F(Registers, EachCodeListRefusesAnEmptyCodeWithItsMessage)
{
	// One code list: a label for the trace, how to open its form, and the message its save must
	// give when the code is empty.
	struct Case
	{
		const char* what;
		std::function<FormDriver()> open;
		const char* message;
	};
	const Case cases[] = {
		{"budget", [this] { return OpenTemplate("DCodBudget"); }, "Indicare il codice budget."},
		{"grouping", [this] { return OpenTemplate("DCodRaggruppamenti"); },
		 "Indicare il codice del raggruppamento."},
		{"model", [this] { return OpenClasses<Kvz_CDeModelliRiclassificDoc, Kvz_CDeModelliRiclassificView>(); },
		 "Indicare il modello."},
		{"reclassified",
		 [this] { return OpenClasses<Kvz_CDeCodRiclassificatoDoc, Kvz_CDeCodRiclassificatoView>(); },
		 "Indicare il codice riclassificato."},
	};
	// Messages are cleared before each form opens, so LastMessage can only be this case's refusal.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		m_Ui.Clear();
		FormDriver form = c.open();
		ASSERT_TRUE(form.IsOpen());
		ASSERT_TRUE(form.New());
		form.Type("Descrizione", "Senza codice");
		// A refused save leaves the form in NEW mode, so the user can still type the missing code.
		EXPECT_FALSE(form.Save());
		EXPECT_EQ(form.Mode(), CBaseDocument::NEW);
		EXPECT_EQ(m_Ui.LastMessage(), CString(c.message));
	}
}

// What a field takes is checked as it is typed: a code, a description, a year. The value refused
// stays out of the field.
TEST_F(Registers, TypedValuesBeyondWhatTheirColumnTakesAreRefusedNamingTheFieldAndTheLimit)
{
	// Each is one over its column's limit: 27 characters against 26, 65 against 64.
	const std::string codice27(27, 'C'), testo65(65, 't');
	struct Case
	{
		const char* open;  // template; a batch form is typed into at once, a register after New
		const char* control;
		std::string text;
		const char* message;
	};
	// Each case opens a form, types a single value that is too long, holds control characters or
	// is not valid UTF-8, and expects the error that names the field and the rule broken.
	const Case cases[] = {
		{"DCodBudget", "CodiceBudget", codice27, "Codice budget: il codice supera la lunghezza massima di 26 caratteri."},
		{"DCodBudget", "CodiceBudget", "AB\x1b" "C", "Codice budget: il codice contiene caratteri di controllo."},
		{"DCodBudget", "Descrizione", testo65, "Descrizione: il testo supera la lunghezza massima di 64 caratteri."},
		{"DCodBudget", "Descrizione", "Spese\x07",
		 "Descrizione: il testo contiene caratteri di controllo (ammessi solo tabulazione e a capo)."},
		{"DCodRaggruppamenti", "CodRaggrupp", "G\x7f",
		 "Codice raggruppamento: il codice contiene caratteri di controllo."},
		{"DCodRaggruppamenti", "CodRaggrupp", "G\xc2\x9b", "Codice raggruppamento: il codice contiene caratteri di controllo."},
		// Bytes that are not UTF-8 (a Latin-1 letter, a sequence cut short): one backend would keep
		// them and the other refuse them at the save.
		{"DCodRaggruppamenti", "CodRaggrupp", "G\xe8",
		 "Codice raggruppamento: il codice contiene byte che non formano caratteri UTF-8."},
		{"DCodBudget", "Descrizione", "Spese \xe2\x82",
		 "Descrizione: il testo contiene byte che non formano caratteri UTF-8."},
		{"DCodExtracont", "CodExtracont", codice27, "Codice: il codice supera la lunghezza massima di 26 caratteri."},
		{"DCodExtracont", "Esercizio", "99999", "Esercizio: l'anno 99999 non è valido (da 1900 a 9999)."},
		{"DModelliRiclassific", "ModelloRiclassific", codice27,
		 "ModelloRiclassific: il codice supera la lunghezza massima di 26 caratteri."},
		{"DModelliRiclassific", "Esercizio", "1899", "Esercizio: l'anno 1899 non è valido (da 1900 a 9999)."},
		{"DModelliRiclassific", "Descrizione", testo65, "Descrizione: il testo supera la lunghezza massima di 64 caratteri."},
		{"DRiclassificPianoBase", "RCL_PBASE_ESERCIZIO", "99999",
		 "RCL_PBASE_ESERCIZIO: l'anno 99999 non è valido (da 1900 a 9999)."},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.open) + " " + c.control);
		FormDriver form = OpenTemplate(c.open);
		ASSERT_TRUE(form.IsOpen());
		// A form that is not already in EDIT mode is a register and needs New before any field can
		// be typed into.
		if (form.Mode() != CBaseDocument::EDIT)
		{
			ASSERT_TRUE(form.New());
		}
		// The field's text before typing, checked again after the refusal to prove the bad value
		// never entered it.
		const CString before = form.Text(c.control);
		EXPECT_FALSE(form.Type(c.control, c.text.c_str()));
		EXPECT_EQ(form.GetLastError(), CString(c.message));
		EXPECT_EQ(form.Text(c.control), before);
	}

	// Up to the limit, a description's tabs and line ends, are taken; a code of blanks is no code.
	FormDriver form = OpenTemplate("DCodBudget");
	ASSERT_TRUE(form.New());
	// Exactly 26 characters, the limit itself, is accepted.
	EXPECT_TRUE(form.Type("CodiceBudget", std::string(26, 'b').c_str())) << form.GetLastError();
	// 62 letters plus a tab and a line end make 64 characters, at the limit, and those two control
	// characters are the ones a description allows.
	EXPECT_TRUE(form.Type("Descrizione", (std::string(62, 'd') + "\t\n").c_str())) << form.GetLastError();
	// Blanks are accepted while typing but trimmed to an empty code, so the save below fails with
	// the empty-code message.
	EXPECT_TRUE(form.Type("CodiceBudget", "   "));
	EXPECT_EQ(form.Text("CodiceBudget"), "");
	EXPECT_FALSE(form.Save());
	EXPECT_EQ(m_Ui.LastMessage(), CString("Indicare il codice budget."));
}

// Codes are typed in lowercase and saved b2 before a1, yet browsing shows A1 then B2, so they are
// stored uppercase and ordered by code, not by insertion.
TEST_F(Registers, BudgetCodesBrowseInCodeOrderKeepTheCodeInEditAndAreFoundByDescription)
{
	FormDriver form = OpenTemplate("DCodBudget");
	for (auto [code, descr] : {std::pair{"b2", "Spese generali"}, std::pair{"a1", "Personale"}})
	{
		ASSERT_TRUE(form.New());
		ASSERT_TRUE(form.Type("CodiceBudget", code));
		ASSERT_TRUE(form.Type("Descrizione", descr));
		ASSERT_TRUE(form.Save()) << form.GetLastError();
	}
	ASSERT_TRUE(form.First());
	EXPECT_EQ(form.Text("CodiceBudget"), "A1");
	ASSERT_TRUE(form.Next());
	EXPECT_EQ(form.Text("CodiceBudget"), "B2");

	ASSERT_TRUE(form.Edit());
	// In Edit mode the code is part of the key and cannot be changed; only the description can.
	EXPECT_FALSE(form.IsEditable("CodiceBudget"));
	EXPECT_TRUE(form.Type("Descrizione", "Spese generali e amministrative"));
	ASSERT_TRUE(form.Save());

	// In Find mode, typing "Pers" as the description and saving runs the search, which lands on A1
	// because its description begins with that text.
	ASSERT_TRUE(form.Find());
	ASSERT_TRUE(form.Type("Descrizione", "Pers"));
	ASSERT_TRUE(form.Save());
	EXPECT_EQ(form.Text("CodiceBudget"), "A1");
}

// ---- reclassified codes ----------------------------------------------------------------------

class ReclassifiedCodes : public Registers
{
protected:
	// The reclassified codes register has no template, so it is opened from its classes.
	FormDriver OpenForm() { return OpenClasses<Kvz_CDeCodRiclassificatoDoc, Kvz_CDeCodRiclassificatoView>(); }

	// The steps short-circuit on the first failure, so a false result does not say which step
	// failed; the form's last error does.
	bool NewCode(FormDriver& form, const char* code, const char* model, const char* descr)
	{
		return form.New() && form.Type("CodRiclassificato", code) && form.Type("ModelloRiclassific", model) &&
			   form.Type("Descrizione", descr) && form.Save();
	}
	// Looks up the symbol registry by year, name and model; kind and creation date are written
	// only when the row is FOUND, otherwise the callers' variables keep their old values.
	TableReader::FindResult Registry(int year, const char* name, const char* model, DWORD* pKind = nullptr,
									 DataDate* pCreated = nullptr)
	{
		Kvz_TRAnagSimboli r;
		auto found = r.FindRecord(DataInt(year), DataStr(name), DataStr(model));
		if (found == TableReader::FOUND && pKind)
			*pKind = r.GetRecord()->f_TipoSimbolo.GetValue();
		if (found == TableReader::FOUND && pCreated)
			*pCreated = r.GetRecord()->f_DataCreazione;
		return found;
	}
	// Besides finding the definition, it checks as test failures that both value flags are set and
	// that the value code is the symbol's own name.
	TableReader::FindResult Definition(int year, const char* name, const char* model)
	{
		Kvz_TRSimboliCodiciRiclass r;
		auto found = r.FindRecord(DataInt(year), DataStr(name), DataStr(model));
		if (found == TableReader::FOUND)
		{
			const Kvz_TSimboliCodiciRiclass* d = r.GetRecord();
			EXPECT_TRUE(static_cast<BOOL>(d->f_ValoreEsSymb));
			EXPECT_TRUE(static_cast<BOOL>(d->f_ValoreModelloSymb));
			EXPECT_EQ(d->f_ValoreCodice.GetString(), CString(name));
		}
		return found;
	}
};

TEST_F(ReclassifiedCodes, SavingCreatesTheMissingSymbolOnceUnderTheApplicationYear)
{
	FormDriver form = OpenForm();
	ASSERT_TRUE(NewCode(form, "ricavi", "ce", "Ricavi netti")) << form.GetLastError();
	// The code is kept under the application's year, the year of its symbol.
	Kvz_TUCodiciRiclassificato codes;
	// Typed as "ricavi" and "ce", the code is found under the uppercase key and the year 2026
	// taken from the application date.
	EXPECT_EQ(codes.FindRecord(DataInt(2026), DataStr("RICAVI"), DataStr("CE"), FALSE), TableReader::FOUND);
	DWORD kind = 0;
	DataDate created;
	ASSERT_EQ(Registry(2026, "RICAVI", "CE", &kind, &created), TableReader::FOUND);
	// Kind 3 is the kind the next test names codRiclassificato.
	EXPECT_EQ(kind, DataEnum(E_KVZ_TIPOSIMBOLO, 3).GetValue());
	// The creation date is the application date set in SetUp.
	EXPECT_EQ(created, DataDate(15, 6, 2026));
	EXPECT_EQ(Definition(2026, "RICAVI", "CE"), TableReader::FOUND);

	// Saved again later: the symbol stays as it was made.
	AfxSetApplicationDate(DataDate(20, 6, 2026));
	// Saved again with the application date moved to 20 June; the check below shows the creation
	// date still reads 15 June.
	ASSERT_TRUE(form.Edit());
	EXPECT_FALSE(form.IsEditable("CodRiclassificato"));
	ASSERT_TRUE(form.Type("Descrizione", "Ricavi delle vendite"));
	ASSERT_TRUE(form.Save());
	ASSERT_EQ(Registry(2026, "RICAVI", "CE", &kind, &created), TableReader::FOUND);
	EXPECT_EQ(created, DataDate(15, 6, 2026));
	EXPECT_EQ(form.Text("Esercizio"), "2026");
}

TEST_F(ReclassifiedCodes, ANameOfAnotherKindWritesNoSymbolAndARegisteredOneGetsOnlyItsDefinition)
{
	// Kind 0 is called pianoBase here; COSTI is registered under it and MARGINE already under kind
	// 3 before either code is saved.
	const DataEnum pianoBase(E_KVZ_TIPOSIMBOLO, 0), codRiclassificato(E_KVZ_TIPOSIMBOLO, 3);
	m_pConn->ExecuteSQL("INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) "
						"VALUES (2026, 'CE', 'COSTI', ?), (2026, 'CE', 'MARGINE', ?)",
						{&pianoBase, &codRiclassificato});
	FormDriver form = OpenForm();
	ASSERT_TRUE(NewCode(form, "costi", "ce", "Costi")) << form.GetLastError();
	ASSERT_TRUE(NewCode(form, "margine", "ce", "Margine")) << form.GetLastError();

	Kvz_TUCodiciRiclassificato codes;
	EXPECT_EQ(codes.FindRecord(DataInt(2026), DataStr("COSTI"), DataStr("CE"), FALSE), TableReader::FOUND);
	DWORD kind = 0;
	ASSERT_EQ(Registry(2026, "COSTI", "CE", &kind), TableReader::FOUND);
	EXPECT_EQ(kind, DataEnum(E_KVZ_TIPOSIMBOLO, 0).GetValue());
	// COSTI keeps kind 0 and gets no definition, while MARGINE, already of the right kind, gets
	// only its definition.
	EXPECT_EQ(Definition(2026, "COSTI", "CE"), TableReader::NOT_FOUND);
	EXPECT_EQ(Definition(2026, "MARGINE", "CE"), TableReader::FOUND);
}

TEST_F(ReclassifiedCodes, OneCodeUnderTwoYearsIsShownAndEditedByItsWholeKey)
{
	// The same code and model under 2025, written straight to the table, so the two rows differ
	// only by year.
	m_pConn->ExecuteSQL("INSERT INTO Kvz_CodiciRiclassificato (Esercizio, ModelloRiclassific, CodRiclassificato, "
						"Descrizione) VALUES (2025, 'CE', 'UTILE', 'Utile 2025')");
	FormDriver form = OpenForm();
	ASSERT_TRUE(NewCode(form, "utile", "ce", "Utile 2026")) << form.GetLastError();
	// The 2025 row comes first, so the year is part of the browse order and each row is reached by
	// its whole key.
	ASSERT_TRUE(form.First());
	EXPECT_EQ(form.Text("Descrizione"), "Utile 2025");
	EXPECT_EQ(form.Text("Esercizio"), "2025");
	ASSERT_TRUE(form.Next());
	EXPECT_EQ(form.Text("Descrizione"), "Utile 2026");
	ASSERT_TRUE(form.Edit());
	EXPECT_EQ(form.Text("Descrizione"), "Utile 2026");
	ASSERT_TRUE(form.Type("Descrizione", "Utile dell'esercizio"));
	ASSERT_TRUE(form.Save());
	// Editing the 2026 row left the 2025 description as it was.
	ASSERT_TRUE(form.First());
	EXPECT_EQ(form.Text("Descrizione"), "Utile 2025");

	// The model is part of the key: a code without one is refused.
	ASSERT_TRUE(form.New());
	ASSERT_TRUE(form.Type("CodRiclassificato", "senza"));
	EXPECT_FALSE(form.Save());
	EXPECT_EQ(m_Ui.LastMessage(), "Indicare il modello.");
}

// ---- module parameters -------------------------------------------------------------------------

const char* const kFlags[] = {"Conto collegato", "Proponi in filtro assestamento", "Modifica in assestamento",
							  "Inversione segno", "Aggiungi cdc/commesse in automatico"};

TEST_F(Registers, ParametersNewRowIsTheFirstAndCountsAsChangedAtOnce)
{
	FormDriver form = OpenTemplate("DParametri");
	ASSERT_TRUE(form.New());
	// The one parameters row counts as changed from the moment it is created, before anything is
	// typed.
	EXPECT_TRUE(form.IsModified());
	for (const char* flag : kFlags)
		EXPECT_FALSE(form.IsEditable(flag)) << flag;
	ASSERT_TRUE(form.Type("Numero segmenti:", "3"));
	// All seven lengths are set, even though only three segments are declared.
	for (int n = 1; n <= 7; ++n)
		ASSERT_TRUE(form.Type(CString::Formatted("Lunghezza segmento %d:", n), "2"));
	ASSERT_TRUE(form.Save()) << form.GetLastError();

	Kvz_TRParametri reader;
	ASSERT_EQ(reader.FindRecord(), TableReader::FOUND);
	EXPECT_EQ(reader.GetRecord()->f_NrSegmenti, 3);
	EXPECT_EQ(reader.GetRecord()->f_LenSeg7, 2);
	// One row only: no second one, and it is never deleted here.
	EXPECT_FALSE(form.New());
	EXPECT_FALSE(form.Delete());
	EXPECT_EQ(reader.FindRecord(), TableReader::FOUND);
}

TEST_F(Registers, ParametersFlagsOpenOnlyWhenTheReadingBasisChangesToGroupedAccounts)
{
	// Value 1 is the basis whose text, checked below, reads "Anagrafica conti raggruppati".
	const DataEnum contiRaggruppati(E_BASEDILETTURA, 1);
	m_pConn->ExecuteSQL("INSERT INTO Kvz_Parametri (IDParam, BaseDiLettura) VALUES (1, ?)", {&contiRaggruppati});
	FormDriver form = OpenTemplate("DParametri");
	// The items' texts are the host's (registered by the host's setup); typed here by number.
	EXPECT_EQ(form.Text("Base di lettura"), "Anagrafica conti raggruppati");
	ASSERT_TRUE(form.Edit());
	for (const char* flag : kFlags)
		EXPECT_FALSE(form.IsEditable(flag)) << flag;
	// Loaded already at 1, the flags stay locked; only going to 0 and back to 1 unlocks them.
	ASSERT_TRUE(form.Type("Base di lettura", "0"));
	ASSERT_TRUE(form.Type("Base di lettura", "1"));
	for (const char* flag : kFlags)
		EXPECT_TRUE(form.IsEditable(flag)) << flag;
	// The flag set here is kept by the save below even though the basis is switched back to 0 and
	// the flags are locked again.
	ASSERT_TRUE(form.Press("Inversione segno"));
	ASSERT_TRUE(form.Type("Base di lettura", "0"));
	for (const char* flag : kFlags)
		EXPECT_FALSE(form.IsEditable(flag)) << flag;
	ASSERT_TRUE(form.Save());
	Kvz_TRParametri reader;
	ASSERT_EQ(reader.FindRecord(), TableReader::FOUND);
	EXPECT_TRUE(static_cast<BOOL>(reader.GetRecord()->f_DNI_InversioneSegno));
}

// ---- companies ---------------------------------------------------------------------------------

class Companies : public Registers
{
protected:
	// EXPECT is used and not ASSERT, since googletest's fatal assertions can only be used in
	// functions returning void.
	FormDriver NewCompany(const char* code)
	{
		FormDriver form = OpenTemplate("DAziende");
		EXPECT_TRUE(form.New());
		EXPECT_TRUE(form.Type("Codice azienda", code));
		return form;
	}
	// Valid only for forms opened from DAziende, whose document is a Kvz_CDeAziendeDoc.
	Kvz_TAziende* Record(FormDriver& form) { return static_cast<Kvz_CDeAziendeDoc*>(form.GetDocument())->GetAziende(); }
};

TEST_F(Companies, SaveAsksForDatabaseThenServerThenUser)
{
	FormDriver form = NewCompany("nord");
	ASSERT_TRUE(form.Type("Descrizione", "Filiale nord"));
	ASSERT_TRUE(form.Type("Password", "segreto"));
	// Each failing save names only the first missing field in this order; once that field is
	// typed, the next save moves on to the next one.
	const std::pair<const char*, const char*> steps[] = {
		{"Database", "Indicare il nome del database."},
		{"Server", "Indicare il nome del server."},
		{"User ID", "Indicare l'user ID del database."},
	};
	for (auto [field, message] : steps)
	{
		EXPECT_FALSE(form.Save());
		EXPECT_EQ(form.Mode(), CBaseDocument::NEW);
		EXPECT_EQ(m_Ui.LastMessage(), CString(message));
		ASSERT_TRUE(form.Type(field, "x"));
	}
	EXPECT_TRUE(form.Save()) << form.GetLastError();

	// With every field empty, the company code is checked first.
	ASSERT_TRUE(form.New());
	EXPECT_FALSE(form.Save());
	EXPECT_EQ(m_Ui.LastMessage(), "Indicare il codice azienda");
}

TEST_F(Companies, TheDataSourceIsTheValueOfTheDsnKey)
{
	// The DSN key is found anywhere in the string, a quoted value may hold semicolons, a DSN
	// inside another key's quoted value does not count, and FILEDSN, a string without DSN, or an
	// empty string gives an empty result.
	const std::pair<const char*, const char*> cases[] = {
		{"DSN=az02;UID=kvz;", "az02"},
		{"UID=kvz;DSN=az02", "az02"},
		{"ODBC;DSN=az 02;UID=kvz", "az 02"},
		{"DSN='a;b';UID=kvz", "a;b"},
		{"UID='x;DSN=no';DSN=si", "si"},
		{"FILEDSN=/etc/az02.dsn;UID=kvz", ""},
		{"Driver=SQLite3;Database=az02.db", ""},
		{"", ""},
	};
	for (auto [connect, dsn] : cases)
		EXPECT_EQ(Kvz_CDeAziendeDoc::DataSourceOf(connect), CString(dsn)) << connect;
}

TEST_F(Companies, TheConnectionTestFillsClearsOrFailsAndThenOpensTheDatabase)
{
	// The stored company whose database reads "vecchio", later restored when Escape drops an edit.
	m_pConn->ExecuteSQL("INSERT INTO Kvz_Aziende (Azienda, DataSource, Server, UserID, Password) "
						"VALUES ('SUD', 'vecchio', '.', 'kvz', 'segreto')");
	// Another company's database in this company's folder.
	SqlConnection::Open(CString((m_Folder / "altra.db").string()), SqlConnection::CREATE_IF_MISSING);
	FormDriver form = OpenTemplate("DAziende");
	// Searching "sud" finds the company stored as SUD.
	ASSERT_TRUE(form.Find());
	ASSERT_TRUE(form.Type("Azienda", "sud"));
	ASSERT_TRUE(form.Save());

	// In browse mode the command does nothing.
	ASSERT_TRUE(form.Press("Connetti"));
	EXPECT_TRUE(m_Ui.ConnectProposals().empty());
	EXPECT_EQ(form.Text("Database"), "vecchio");

	ASSERT_TRUE(form.Edit());
	EXPECT_FALSE(form.IsEditable("Codice azienda"));
	m_Ui.Clear();
	// The connection dialog will return this string, and the test then checks what was proposed to
	// it.
	m_Ui.PushConnectString("DSN=altra;UID=kvz");
	ASSERT_TRUE(form.Press("Connetti"));
	ASSERT_EQ(m_Ui.ConnectProposals().size(), 1u);
	// What the form holds is proposed, the password is not.
	EXPECT_EQ(m_Ui.ConnectProposals()[0], "DSN=vecchio;Server=.;UID=kvz;");
	// The database name comes from the DSN key of the returned string, and the whole string goes
	// to the record.
	EXPECT_EQ(form.Text("Database"), "altra");
	EXPECT_EQ(Record(form)->f_ConnectionString.GetString(), "DSN=altra;UID=kvz");
	EXPECT_TRUE(form.IsModified());
	EXPECT_EQ(Shown(), std::vector<CString>{"Connessione al database altra riuscita."});

	m_Ui.Clear();
	// A database not there yet is a warning: the choice stays, to be saved or corrected.
	m_Ui.PushConnectString("DSN=manca");
	// A database that cannot be reached still leaves the action successful, with one warning
	// shown.
	ASSERT_TRUE(form.Press("Connetti")) << form.GetLastError().GetString();
	EXPECT_EQ(form.Text("Database"), "manca");
	ASSERT_EQ(Shown().size(), 1u);
	EXPECT_EQ(Shown()[0].Find("Il database manca non è raggiungibile: il file "), 0) << Shown()[0];
	EXPECT_EQ(Shown()[0].Find("does not exist"), -1) << Shown()[0];  // one language
	EXPECT_EQ(Shown()[0].Find("segreto"), -1);

	m_Ui.Clear();
	// A cancelled dialog empties the database name and the connection string, and shows no
	// message.
	m_Ui.PushConnectCancel();
	ASSERT_TRUE(form.Press("Connetti"));
	EXPECT_EQ(form.Text("Database"), "");
	EXPECT_TRUE(Record(form)->f_ConnectionString.IsEmpty());
	EXPECT_TRUE(Shown().empty());

	// A failed test: said, and nothing filled in.
	ASSERT_TRUE(form.Escape());
	ASSERT_TRUE(form.Edit());
	m_Ui.Clear();
	m_Ui.PushConnectFailure("driver mancante");
	EXPECT_FALSE(form.Press("Connetti"));
	// The error joins the driver's text and the fixed message with a line end, and each is shown
	// as a message of its own.
	EXPECT_EQ(form.GetLastError(), "driver mancante\nConnessione al database fallita.");
	EXPECT_EQ(Shown(), (std::vector<CString>{"driver mancante", "Connessione al database fallita."}));
	EXPECT_EQ(form.Text("Database"), "");
	EXPECT_FALSE(form.IsModified());
	ASSERT_TRUE(form.Escape());
	// Escape brings back the stored value, which no attempt through Connetti changed because
	// nothing was saved.
	EXPECT_EQ(form.Text("Database"), "vecchio");
}

TEST_F(Companies, FoundByCodeOrDescription)
{
	m_pConn->ExecuteSQL("INSERT INTO Kvz_Aziende (Azienda, Descrizione) VALUES ('NORD', 'Filiale di Torino'), "
						"('SUD', 'Filiale di Napoli')");
	FormDriver form = OpenTemplate("DAziende");
	// Found once by a code prefix and once by a description prefix, each time through Find, typing
	// and Save.
	for (auto [field, value, code] : {std::tuple{"Codice azienda", "su", "SUD"}, std::tuple{"Descrizione", "Filiale di T", "NORD"}})
	{
		ASSERT_TRUE(form.Find());
		ASSERT_TRUE(form.Type(field, value));
		ASSERT_TRUE(form.Save());
		EXPECT_EQ(form.Text("Codice azienda"), CString(code));
	}
	// The companies form refuses Radar.
	EXPECT_FALSE(form.Radar());
}

}  // namespace
