/*
 * Checks the reclassification model records against a fresh company database from the CompanyDb
 * fixture. It covers their fields, column counts, keys and upper-case fields; the tables and
 * hotlinks the add-on registers; the short-descriptions table that the schema check makes again;
 * and how the readers, updaters and hotlinks find rows. The helpers below only build records in
 * memory. Each test writes them with InsertRow, which opens a cursor of its own, and then reads
 * them back through the class under test. One test drops the tables first, so any call that
 * reaches the database throws and shows itself.
 */
#include <functional>
#include <set>

#include "kvznet/kvzmod/kvzdbl/Kvz_TDescrizioniBrevi.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TOperatoriStampe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificatoTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TTmpRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TmpEsplosioneCodici.h"
#include "kvznet/kvzmod/kvzdbl/tests/KvzDblFixture.h"
#include "kvznet/kvzmod/kvzdbl/tests/KvzDblTestHelpers.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvoledb/driver/Driver.h"

namespace {
using namespace kvzdbl::test;
using ModelliRiclassificazione = CompanyDb;

// Builds an unsaved head with only year, model, description and the open-to-all flag set, TRUE
// unless told otherwise. Any other field keeps its default unless the caller sets it before
// InsertRow.
Kvz_TRiclassificazioneTesta Testa(int year, const char* model, const char* descr, BOOL tutti = TRUE)
{
	Kvz_TRiclassificazioneTesta r;
	r.f_Esercizio = year;
	r.f_ModelloRiclassific = model;
	r.f_Descrizione = descr;
	r.f_TuttiOperatori = tutti;
	return r;
}

// Builds an unsaved work-table row, keyed by year, operator and model, with an empty description
// by default.
Kvz_TTmpRiclassificazioneTesta Tmp(int year, const char* op, const char* model, const char* descr = "")
{
	Kvz_TTmpRiclassificazioneTesta r;
	r.f_Esercizio = year;
	r.f_Operatore = op;
	r.f_ModelloRiclassific = model;
	r.f_Descrizione = descr;
	return r;
}

// The model codes a hotlink search of this type and pattern returns, read by the Column helper
// from the ModelloRiclassific column.
V Codes(HotKeyLink& hkl, int type, const char* pattern)
{
	return Column(hkl, type, pattern, "ModelloRiclassific");
}
}  // namespace

TEST_F(ModelliRiclassificazione, RecordShapes)
{
	// The head fields in order. The work-table case below reuses them from the model onward, after
	// its own year and operator.
	const V testa = {"Esercizio",  "ModelloRiclassific", "Descrizione", "Priorita",
					 "DataCreazione", "DataUltModifica", "DataInizio", "DataFine",
					 "TipoModello", "FormulaCalcParametrico"};
	// Twelve named fields, ten numbered formulas and four more: 12 + 10 + 4 = 26, the column count
	// every row record below expects.
	const V righe = Concat({{"Esercizio", "ModelloRiclassific", "CodRiclassificato", "Posizione", "Descrizione",
							 "Formula", "TipoRiga", "TipoDatoRitorno", "Dividendo", "FormulaBudgetA", "FormulaBudgetB",
							 "FormulaBudgetC"},
							Numbered("Formula", 1, 10),
							{"TipoCalcolo", "CodRiclDividendoProgr", "CodRiclDivisoreProgr", "SegnoDaApplicare"}});
	const std::set<CString> righeUpper = {"ModelloRiclassific", "CodRiclassificato", "CodRiclDividendoProgr",
										  "CodRiclDivisoreProgr"};
	// Each case makes its record on the heap and states the fields, column count, key and
	// upper-case fields that ExpectRecordShape must find on it.
	struct Case
	{
		const char* name;
		std::function<SqlRecord*()> make;
		V fields;
		int columns;
		V key;
		std::set<CString> upper;
	} cases[] = {
		{"testa", [] { return new Kvz_TRiclassificazioneTesta; },
		 Concat({testa, {"TuttiOperatori", "Selezionata"}}), 11, {"Esercizio", "ModelloRiclassific"},
		 {"ModelloRiclassific"}},
		{"testa ext", [] { return new Kvz_TModRiclassTeste_Ext; }, testa, 10, {"Esercizio", "ModelloRiclassific"},
		 {"ModelloRiclassific"}},
		{"righe", [] { return new Kvz_TRiclassificazioneRighe; }, Concat({righe, {"Selezionata", "DescrBreve"}}), 26,
		 {"Esercizio", "ModelloRiclassific", "CodRiclassificato"}, righeUpper},
		{"righe enh", [] { return new Kvz_TEnhRiclassificazioneRighe; },
		 Concat({righe,
				 {"Selezionata", "DescrBreve", "Valore", "ValoreBdgA", "ValoreBdgB", "ValoreBdgC"},
				 Numbered("Valore", 1, 10),
				 {"Mese", "TotRiportato", "TotRiportatoBudgetA", "TotRiportatoBudgetB", "TotRiportatoBudgetC"},
				 Numbered("TotRiportato", 1, 10)}),
		 26, {"Esercizio", "ModelloRiclassific", "CodRiclassificato"}, righeUpper},
		{"righe ext", [] { return new Kvz_TModRiclassRighe_Ext; }, righe, 26,
		 {"Esercizio", "ModelloRiclassific", "CodRiclassificato"}, righeUpper},
		{"raggrupp enh", [] { return new Kvz_TEnhRiclassificazioneRaggrupp; },
		 {"Esercizio", "ModelloRiclassific", "CodRaggrupp", "Descrizione"}, 3,
		 {"Esercizio", "ModelloRiclassific", "CodRaggrupp"}, {"ModelloRiclassific", "CodRaggrupp"}},
		{"operatori", [] { return new Kvz_TOperatoriStampe; },
		 {"Esercizio", "ModelloRiclassific", "OperatoreStampa"}, 3,
		 {"Esercizio", "ModelloRiclassific", "OperatoreStampa"}, {"ModelloRiclassific"}},
		{"tmp", [] { return new Kvz_TTmpRiclassificazioneTesta; },
		 Concat({{"Esercizio", "Operatore"}, V(testa.begin() + 1, testa.end()), {"TuttiOperatori"}}), 12,
		 {"Esercizio", "Operatore", "ModelloRiclassific"}, {"ModelloRiclassific"}},
		{"descrizioni brevi", [] { return new Kvz_TDescrizioniBrevi; },
		 {"CodRiclassificato", "DescrizioneBreve", "Selezionata", "ModelloPerVisDescr", "DescrizioneModello"}, 4,
		 {"CodRiclassificato"}, {"CodRiclassificato"}},
	};
	for (auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Owns the record that make returns, so each case frees it before the next one runs.
		std::unique_ptr<SqlRecord> r(c.make());
		ExpectRecordShape(*r, c.fields, c.columns, c.key, c.upper);
	}
	// SetUp turned assertion echo off and cleared the reports, so any report here comes from the
	// shape checks above.
	EXPECT_TRUE(AfxGetApplicationContext()->GetAssertionReports().empty());  // local types as declared

	Kvz_TEnhRiclassificazioneRighe riga;
	// The field count worked out from the "righe enh" list: 26 row fields, 6 more, 10 numbered
	// values, 5 totals and 10 numbered totals make 57.
	EXPECT_EQ(riga.GetSize(), 57);
	EXPECT_EQ(riga.GetColumnLength(riga.GetIndexFromColumnName("DescrBreve")), 16);
	// A fresh record starts each enumeration at a fixed default, the same for the head and the
	// work table.
	EXPECT_EQ(riga.f_TipoRiga.GetValue(), 0x3AA80000u);
	EXPECT_EQ(riga.f_TipoDatoRitorno.GetValue(), 0x3AA90000u);
	EXPECT_EQ(riga.f_TipoCalcolo.GetValue(), 0x3AAD0000u);
	EXPECT_EQ(Kvz_TRiclassificazioneTesta().f_TipoModello.GetValue(), 0x3AAC0000u);
	EXPECT_EQ(Kvz_TTmpRiclassificazioneTesta().f_TipoModello.GetValue(), 0x3AAC0000u);
	Kvz_TDescrizioniBrevi breve;
	EXPECT_FALSE(breve.IsLocal(breve.GetIndexFromColumnName("Selezionata")));  // stored here, local elsewhere
	EXPECT_TRUE(riga.IsLocal(riga.GetIndexFromColumnName("Selezionata")));

	// The copy of a row under evaluation carries its month's values, on its own members.
	riga.f_CodRiclassificato = "r1";
	// Sets members that are not columns, to show that copying carries them as well as the stored
	// fields.
	riga.l_Mese = 3;
	riga.l_TotRiportato10 = 12.5;
	Kvz_TEnhRiclassificazioneRighe copia(riga);
	EXPECT_EQ(copia.l_Mese, 3);
	EXPECT_DOUBLE_EQ(copia.l_TotRiportato10.GetValue(), 12.5);
	// The copy's lookup by column name returns its own member, not the source's, so its field
	// table points into the copy.
	EXPECT_EQ(copia.GetDataObjFromColumnName("TotRiportato10"), &copia.l_TotRiportato10);
	Kvz_TEnhRiclassificazioneRighe assegnata;
	assegnata = riga;
	EXPECT_TRUE(assegnata.IsEqual(riga));
	// The code was set as "r1" on the source and reads "R1", being one of the upper-case fields
	// listed above.
	EXPECT_EQ(assegnata.f_CodRiclassificato.GetString(), "R1");
}

TEST_F(ModelliRiclassificazione, RegisteredTablesAndHotlinks)
{
	struct
	{
		const char* table;
		CRuntimeClass* cls;
	} tables[] = {
		{"Kvz_RiclassificazioneTesta", Kvz_TRiclassificazioneTesta::GetThisClass()},
		{"Kvz_RiclassificazioneRighe", Kvz_TRiclassificazioneRighe::GetThisClass()},
		{"Kvz_RiclassificazioneRaggrupp", Kvz_TRiclassificazioneRaggrupp::GetThisClass()},
		{"Kvz_OperatoriStampe", Kvz_TOperatoriStampe::GetThisClass()},
		{"Kvz_TmpRiclassificazioneTesta", Kvz_TTmpRiclassificazioneTesta::GetThisClass()},
		{"Kvz_Riclassificato", Kvz_TRiclassificato::GetThisClass()},
		{"Kvz_RiclassificatoTesta", Kvz_TRiclassificatoTesta::GetThisClass()},
		{"Kvz_TmpEsplosioneCodici", Kvz_TmpEsplosioneCodici::GetThisClass()},
	};
	for (auto& t : tables)
	{
		// The connection's catalog maps each registered table to its record class;
		// AOI_RegisterTables filled it in SetUp.
		const CatalogEntry* e = m_pConn->GetCatalogEntry(t.table);
		ASSERT_NE(e, nullptr) << t.table;
		EXPECT_EQ(e->pRecordClass, t.cls) << t.table;
	}
	// The short descriptions are registered with the others: made by the schema check too.
	const CatalogEntry* pBrevi = m_pConn->GetCatalogEntry("Kvz_DescrizioniBrevi");
	ASSERT_NE(pBrevi, nullptr);
	EXPECT_EQ(pBrevi->pRecordClass, Kvz_TDescrizioniBrevi::GetThisClass());
	// Registration alone is not enough here: the table must also exist in the database itself.
	EXPECT_TRUE(m_pConn->Db().TableExists("Kvz_DescrizioniBrevi"));

	// Hotlinks are registered only here, under the library namespace the fixture holds.
	m_pAddOn->AOI_RegisterHotLinks(m_LibNs);
	struct
	{
		const char* name;
		CRuntimeClass* cls;
	} hotlinks[] = {
		{"HKLRiclassificazioneTesta", KVZ_HKLRiclassificazioneTesta::GetThisClass()},
		{"HKLTmpRiclassificazioneTesta", KVZ_HKLTmpRiclassificazioneTesta::GetThisClass()},
		{"HKLRiclassificatoTesta", KVZ_HKLRiclassificatoTesta::GetThisClass()},  // under a name of its own
	};
	for (auto& h : hotlinks)
	{
		// The declared name is "HotKeyLink." plus the library namespace plus the hotlink's name,
		// e.g. "HotKeyLink.KvzNet.KvzMod.KvzDbl.HKLRiclassificazioneTesta".
		auto* f = AfxFindDeclaredFunction(CPLVNamespace(CString("HotKeyLink.KvzNet.KvzMod.KvzDbl.") + h.name));
		ASSERT_NE(f, nullptr) << h.name;
		EXPECT_EQ(f->GetClass(), h.cls) << h.name;
	}
}

// A company whose short descriptions were dropped by hand, or whose tables were made before
// they were registered, gets them back at its next opening's schema check.
TEST_F(ModelliRiclassificazione, DescrizioniBreviAreMadeAgainByTheSchemaCheck)
{
	m_pConn->ExecuteSQL("DROP TABLE Kvz_DescrizioniBrevi");
	// As the README tells for a server: the fingerprints go, and the next opening checks the schema.
	if (m_pConn->Db().TableExists("Plv_DatabaseRelease"))
		m_pConn->ExecuteSQL("DELETE FROM Plv_DatabaseRelease WHERE Library LIKE '%:schema'");
	// Confirms the drop took effect, so that the check after the next registration can only pass
	// if the table was made again.
	ASSERT_FALSE(m_pConn->Db().TableExists("Kvz_DescrizioniBrevi"));
	// Registering again runs the schema check, which must make the dropped table again.
	ASSERT_TRUE(m_pAddOn->AOI_RegisterTables(m_pConn.get(), "", &m_LibNs));
	EXPECT_TRUE(m_pConn->Db().TableExists("Kvz_DescrizioniBrevi"));
	// An updater whose FindRecord returns NOT_FOUND leaves a record to fill, which UpdateRecord
	// then writes as a new row.
	Kvz_TUDescrizioniBrevi upd;
	ASSERT_EQ(upd.FindRecord(DataStr("R1"), FALSE), TableReader::NOT_FOUND);
	upd.GetRecord()->f_CodRiclassificato = "R1";
	upd.GetRecord()->f_DescrizioneBreve = "Ricavi";
	ASSERT_TRUE(upd.UpdateRecord());
	Kvz_TRDescrizioniBrevi reader;
	ASSERT_EQ(reader.FindRecord(DataStr("R1")), TableReader::FOUND);
	EXPECT_EQ(reader.GetRecord()->f_DescrizioneBreve.GetString(), "Ricavi");
}

TEST_F(ModelliRiclassificazione, DescrizioniBreviTableMatchesItsRecord)
{
	erp::CreateModuleExtras(*m_pConn);  // the setup runs again on an existing database

	Kvz_TDescrizioniBrevi rec;
	// The record's columns in declaration order. A server reports them in lower case, so they are
	// folded the same way before comparing.
	std::vector<std::string> columns;
	for (int i = 0; i < rec.GetColumnCount(); ++i)  // a server folds names to lower case
		columns.push_back(m_pConn->IsServer() ? Utf8ToLower(rec.GetItem(i)->m_strColumnName.str())
											  : rec.GetItem(i)->m_strColumnName.str());
	// The table's columns must match the record one for one and in the same order, even after the
	// setup has run a second time.
	EXPECT_EQ(m_pConn->Db().TableColumns("Kvz_DescrizioniBrevi"), columns);

	Kvz_TUDescrizioniBrevi upd;
	ASSERT_EQ(upd.FindRecord(DataStr("ric1"), FALSE), TableReader::NOT_FOUND);
	upd.GetRecord()->f_CodRiclassificato = "ric1";
	upd.GetRecord()->f_DescrizioneBreve = "Ricavi netti";
	upd.GetRecord()->f_Selezionata = TRUE;
	upd.GetRecord()->f_ModelloPerVisDescr = "Ce01";
	upd.GetRecord()->l_DescrizioneModello = "Conto economico";
	ASSERT_TRUE(upd.UpdateRecord());
	// The code is unique: a second row for it is refused.
	Kvz_TDescrizioniBrevi doppia;
	doppia.f_CodRiclassificato = "RIC1";
	EXPECT_THROW(InsertRow(doppia), SqlException);

	Kvz_TRDescrizioniBrevi reader;
	ASSERT_EQ(reader.FindRecord(DataStr("RIC1")), TableReader::FOUND);
	Kvz_TDescrizioniBrevi* r = reader.GetRecord();
	EXPECT_EQ(r->f_DescrizioneBreve.GetString(), "Ricavi netti");
	EXPECT_TRUE(r->f_Selezionata);
	EXPECT_EQ(r->f_ModelloPerVisDescr.GetString(), "Ce01");  // not upper case
	EXPECT_TRUE(r->l_DescrizioneModello.IsEmpty());         // never stored

	// The row is found by its upper-case code, then deleted; the reader must no longer find it.
	ASSERT_EQ(upd.FindRecord(DataStr("RIC1"), TRUE), TableReader::FOUND);
	ASSERT_TRUE(upd.DeleteRecord());
	EXPECT_EQ(reader.FindRecord(DataStr("RIC1")), TableReader::NOT_FOUND);
}

TEST_F(ModelliRiclassificazione, ReadersAndUpdatersFindByTheirKeys)
{
	// Written with a lower-case model and a mixed-case operator, to show which key fields the
	// readers fold and which they keep.
	Kvz_TTmpRiclassificazioneTesta tmp = Tmp(2025, "Rossi", "m1", "Conto economico");
	InsertRow(tmp);
	Kvz_TOperatoriStampe op;
	op.f_Esercizio = 2025;
	op.f_ModelloRiclassific = "m1";
	op.f_OperatoreStampa = "Rossi";
	InsertRow(op);
	Kvz_TRiclassificazioneRighe riga;
	riga.f_Esercizio = 2025;
	riga.f_ModelloRiclassific = "M1";
	riga.f_CodRiclassificato = "R1";
	riga.f_Formula = "Ricavi + altri";
	InsertRow(riga);

	// The work-table classes take the model before the operator.
	Kvz_TRTmpRiclassificazioneTesta tr;
	ASSERT_EQ(tr.FindRecord(DataInt(2025), DataStr("M1"), DataStr("Rossi")), TableReader::FOUND);
	EXPECT_EQ(tr.GetRecord()->f_Descrizione.GetString(), "Conto economico");
	// Passing the operator before the model, in the table's own key order, finds nothing.
	EXPECT_EQ(tr.FindRecord(DataInt(2025), DataStr("Rossi"), DataStr("M1")), TableReader::NOT_FOUND);
	Kvz_TUTmpRiclassificazioneTesta tu;
	ASSERT_EQ(tu.FindRecord(DataInt(2025), DataStr("M1"), DataStr("Rossi"), TRUE), TableReader::FOUND);
	tu.GetRecord()->f_TuttiOperatori = TRUE;
	ASSERT_TRUE(tu.UpdateRecord());
	ASSERT_EQ(tr.FindRecord(DataInt(2025), DataStr("M1"), DataStr("Rossi")), TableReader::FOUND);
	EXPECT_TRUE(tr.GetRecord()->f_TuttiOperatori);

	// Named with a trailing underscore because "or" is a reserved alternative token in C++.
	Kvz_TROperatoriStampe or_;
	ASSERT_EQ(or_.FindRecord(DataInt(2025), DataStr("M1"), DataStr("Rossi")), TableReader::FOUND);
	EXPECT_EQ(or_.GetRecord()->f_OperatoreStampa.GetString(), "Rossi");  // user names keep their case

	Kvz_TRRiclassificazioneRighe rr;
	// The row was stored as "M1" and "R1"; lower-case keys still find it.
	ASSERT_EQ(rr.FindRecord(DataInt(2025), DataStr("m1"), DataStr("r1")), TableReader::FOUND);
	EXPECT_EQ(rr.GetRecord()->f_Formula.GetString(), "Ricavi + altri");  // formulas keep their case
}

TEST_F(ModelliRiclassificazione, EmptyKeysRunNoQuery)
{
	// With these tables gone, any FindRecord that sends a query throws SqlException.
	for (const char* t : {"Kvz_RiclassificazioneTesta", "Kvz_RiclassificazioneRighe", "Kvz_RiclassificazioneRaggrupp",
						  "Kvz_OperatoriStampe", "Kvz_TmpRiclassificazioneTesta", "Kvz_DescrizioniBrevi"})
		m_pConn->ExecuteSQL(CString("DROP TABLE ") + t);  // any query would now fail

	Kvz_TRRiclassificazioneTesta rt;
	Kvz_TURiclassificazioneTesta ut;
	Kvz_TRRiclassificazioneRighe rr;
	Kvz_TRRiclassificazioneRaggrupp rg;
	Kvz_TROperatoriStampe ro;
	Kvz_TRTmpRiclassificazioneTesta rtmp;
	Kvz_TUTmpRiclassificazioneTesta utmp;
	Kvz_TRDescrizioniBrevi rd;
	Kvz_TUDescrizioniBrevi ud;
	// A zero year and an empty string stand for missing key parts.
	DataInt y(2025), no(0);
	DataStr m("M1"), c("C1"), op("rossi"), e;
	// The flag queries tells whether the call must reach the database: a throw proves that it did,
	// and no throw proves that it returned first. A zero year or an empty model never queries. An
	// empty last key part still queries for rows, groupings and operators, but not for the work
	// table.
	struct Case
	{
		const char* what;
		std::function<void()> find;
		bool queries;
	} cases[] = {
		{"testa, no year", [&] { rt.FindRecord(no, m); }, false},
		{"testa, no model", [&] { rt.FindRecord(y, e); }, false},
		{"testa", [&] { rt.FindRecord(y, m); }, true},
		{"testa updater, no model", [&] { ut.FindRecord(y, e, TRUE); }, false},
		{"testa updater", [&] { ut.FindRecord(y, m, TRUE); }, true},
		{"righe, no model", [&] { rr.FindRecord(y, e, c); }, false},
		{"righe, no year", [&] { rr.FindRecord(no, m, c); }, false},
		{"righe, no code", [&] { rr.FindRecord(y, m, e); }, true},
		{"raggrupp, no model", [&] { rg.FindRecord(y, e, c); }, false},
		{"raggrupp, no grouping", [&] { rg.FindRecord(y, m, e); }, true},
		{"operatori, no year", [&] { ro.FindRecord(no, m, op); }, false},
		{"operatori, no operator", [&] { ro.FindRecord(y, m, e); }, true},
		{"tmp, no year", [&] { rtmp.FindRecord(no, m, op); }, false},
		{"tmp, no model", [&] { rtmp.FindRecord(y, e, op); }, false},
		{"tmp, no operator", [&] { rtmp.FindRecord(y, m, e); }, false},
		{"tmp", [&] { rtmp.FindRecord(y, m, op); }, true},
		{"tmp updater, no operator", [&] { utmp.FindRecord(y, m, e, FALSE); }, false},
		{"tmp updater, no model", [&] { utmp.FindRecord(y, e, op, FALSE); }, false},
		{"tmp updater", [&] { utmp.FindRecord(y, m, op, FALSE); }, true},
		{"descrizioni, no code", [&] { rd.FindRecord(e); }, false},
		{"descrizioni", [&] { rd.FindRecord(c); }, true},
		{"descrizioni updater, no code", [&] { ud.FindRecord(e, TRUE); }, false},
		{"descrizioni updater", [&] { ud.FindRecord(c, TRUE); }, true},
	};
	for (auto& cs : cases)
	{
		SCOPED_TRACE(cs.what);
		if (cs.queries)
			EXPECT_THROW(cs.find(), SqlException);
		else
			EXPECT_NO_THROW(cs.find());
	}
}

TEST_F(ModelliRiclassificazione, ExtRecordsReadEnumerationsAsLongsOnAnotherCompany)
{
	// A second company database in the fixture's folder (or in its own schema on a server), with
	// the module's tables and the company setup.
	auto other = OtherCompany("altra.db");
	Kvz_TRiclassificazioneTesta testa = Testa(2025, "M1", "Commessa", TRUE);
	testa.f_TipoModello = DataEnum(E_KVZ_TIPOMODELLO, 1);
	// Routes the insert to the other company; the default connection is left untouched.
	testa.SetConnection(other.get());
	InsertRow(testa);
	Kvz_TRiclassificazioneRighe riga;
	riga.f_Esercizio = 2025;
	riga.f_ModelloRiclassific = "M1";
	riga.f_CodRiclassificato = "R1";
	riga.f_TipoRiga = DataEnum(E_KVZ_TIPORIGA, 2);
	riga.f_TipoDatoRitorno = DataEnum(E_KVZ_TIPODATORITORNO, 1);
	riga.f_TipoCalcolo = DataEnum(E_KVZ_TIPOCALCOLO, 3);
	riga.SetConnection(other.get());
	InsertRow(riga);

	Kvz_TModRiclassTeste_Ext extTesta(other.get());
	// The ext head has no TuttiOperatori column, so the lookup gives a negative index.
	EXPECT_LT(extTesta.GetIndexFromColumnName("TuttiOperatori"), 0);
	ASSERT_TRUE(ReadFirstRow(extTesta));
	// The ext records must read back the enumeration values written to the other company.
	EXPECT_EQ(extTesta.f_TipoModello.GetValue(), 0x3AAC0001L);
	EXPECT_EQ(extTesta.f_Descrizione.GetString(), "Commessa");

	Kvz_TModRiclassRighe_Ext extRiga(other.get());
	ASSERT_TRUE(ReadFirstRow(extRiga));
	EXPECT_EQ(extRiga.f_TipoRiga.GetValue(), 0x3AA80002L);
	EXPECT_EQ(extRiga.f_TipoDatoRitorno.GetValue(), 0x3AA90001L);
	EXPECT_EQ(extRiga.f_TipoCalcolo.GetValue(), 0x3AAD0003L);

	Kvz_TRRiclassificazioneTesta reader;  // the current company has no such model
	EXPECT_EQ(reader.FindRecord(DataInt(2025), DataStr("M1")), TableReader::NOT_FOUND);
}

TEST_F(ModelliRiclassificazione, ModelHotlinkKeepsTheYearItWasBuiltWith)
{
	Kvz_TRiclassificazioneTesta rows[] = {
		Testa(2025, "CE", "Conto economico"),
		Testa(2025, "SP", "Stato patrimoniale"),
		Testa(2024, "CE", "Conto economico 2024"),
		Testa(2024, "CF", "Flussi"),
	};
	for (auto& r : rows)
		InsertRow(r);
	// The hotlink is built while the application date is in 2025; that year is the one it filters
	// on from then on.
	AfxSetApplicationDate(DataDate(15, 3, 2025));
	KVZ_HKLRiclassificazioneTesta hkl;
	EXPECT_FALSE(hkl.IsAddOnFlyEnabled());
	EXPECT_TRUE(hkl.IsMustExistData());
	EXPECT_EQ(hkl.GetAddOnFlyNamespace(), "");

	// Moving the date to 2024 after construction does not change the hotlink's year: "ce" still
	// finds the 2025 head, not "Conto economico 2024".
	AfxSetApplicationDate(DataDate(15, 3, 2024));
	DataStr ce("ce");
	ASSERT_TRUE(hkl.FindRecord(&ce));
	EXPECT_EQ(hkl.GetRecord()->f_Descrizione.GetString(), "Conto economico");
	EXPECT_EQ(hkl.GetDataObj(), &hkl.GetRecord()->f_ModelloRiclassific);
	// The upper button matches the code prefix within 2025: "C" gives CE only, since CF exists
	// just in 2024.
	EXPECT_EQ(Codes(hkl, HotKeyLink::UPPER_BUTTON, "C"), (V{"CE"}));
	// The lower button matches the description, so "stato" finds SP.
	EXPECT_EQ(Codes(hkl, HotKeyLink::LOWER_BUTTON, "stato"), (V{"SP"}));
	EXPECT_EQ(Codes(hkl, HotKeyLink::COMBO_ACCESS, "x"), (V{"CE", "SP"}));  // only the year filter

	// Built under the 2024 date, this hotlink lists 2024's models.
	KVZ_HKLRiclassificazioneTesta later;  // built after the date changed
	EXPECT_EQ(Codes(later, HotKeyLink::UPPER_BUTTON, ""), (V{"CE", "CF"}));

	// A search value that is not a string raises an assertion, not an exception. With echo off,
	// the single report is collected and its condition text is compared.
	DataInt notAString(5);
	hkl.Search(HotKeyLink::UPPER_BUTTON, notAString);
	auto reports = AfxGetApplicationContext()->GetAssertionReports();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].condition, "pDataObj->IsKindOf((DataStr::GetThisClass()))");
}

TEST_F(ModelliRiclassificazione, WorkTableHotlinkListsTheSelectedOperatorsModels)
{
	Kvz_TTmpRiclassificazioneTesta rows[] = {
		Tmp(2025, "rossi", "CE", "Conto economico"), Tmp(2025, "rossi", "SP", "Stato patrimoniale"),
		Tmp(2025, "bianchi", "CF", "Flussi"),        Tmp(2024, "rossi", "VA", "Valore aggiunto"),
	};
	for (auto& r : rows)
		InsertRow(r);
	// The hotlink takes its selected year from the application date, here 2025.
	AfxSetApplicationDate(DataDate(1, 1, 2025));
	KVZ_HKLTmpRiclassificazioneTesta hkl;
	EXPECT_FALSE(hkl.IsAddOnFlyEnabled());
	EXPECT_TRUE(hkl.IsMustExistData());
	EXPECT_EQ(hkl.GetSelEsercizio(), 2025);

	struct
	{
		const char* op;
		int type;
		const char* pattern;
		V expected;
	} cases[] = {
		{"rossi", HotKeyLink::UPPER_BUTTON, "", {"CE", "SP"}},
		{"rossi", HotKeyLink::LOWER_BUTTON, "stato", {"SP"}},
		{"rossi", HotKeyLink::DIRECT_ACCESS, "CF", {}},  // another operator's model
		{"bianchi", HotKeyLink::DIRECT_ACCESS, "cf", {"CF"}},
		{"verdi", HotKeyLink::COMBO_ACCESS, "", {}},  // nothing rebuilt for this operator
	};
	// The same hotlink is used for each case, with only its operator filter changed by
	// SetSelOperatore before each search.
	for (auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.op) + " " + c.pattern);
		hkl.SetSelOperatore(DataStr(c.op));
		EXPECT_EQ(Codes(hkl, c.type, c.pattern), c.expected);
	}
	// Puts the filter back to rossi, whose models include SP, before the direct lookup.
	hkl.SetSelOperatore(DataStr("rossi"));
	DataStr sp("SP");
	ASSERT_TRUE(hkl.FindRecord(&sp));
	EXPECT_EQ(hkl.GetDataObj(), &hkl.GetRecord()->f_ModelloRiclassific);
	// The found row's operator keeps the lower case it was written with.
	EXPECT_EQ(hkl.GetRecord()->f_Operatore.GetString(), "rossi");
}
