/*
 * Tests the batch that copies one fiscal year's grouped accounts (Kvz_AnagConti) into another
 * year, and optionally their cost-centre and job splits (Kvz_CentriCommPianoConti). Rows are
 * seeded straight into the company database with Insert. The batch's form is then driven through
 * FormDriver as a user would, and the tables are read back as joined text. Each test checks the
 * copied rows, the last progress text of the scripted interaction, and that no transaction stays
 * open. This holds after refused input, a row refused by a trigger, a failing commit and a user
 * abort.
 */
#include "kvznet/kvzmod/kvzbatch/DuplicaContiEsercizio.h"
#include "kvznet/kvzmod/kvzbatch/tests/BatchFixture.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"

namespace {

class DuplicaContiEsercizio : public BatchTest
{
protected:
	// Hides BatchTest::Conto. Every row gets sign inversion TRUE and budget code "B7", which is
	// why every expected account text ends in "|1|B7".
	void Conto(int anno, const char* codice, const char* descr, const char* collegato = "")
	{
		Kvz_TAnagContiKvz c;
		c.f_Esercizio = anno;
		c.f_ContoKvz = codice;
		c.f_Descrizione = descr;
		c.f_ContoCollegato = collegato;
		c.f_InversioneSegno = TRUE;
		c.f_CodiceBudget = "B7";
		Insert(c);
	}
	// The type is stored as an enum value; Centri reads it back masked, so 0 and 1 come back as
	// written.
	void Centro(int anno, const char* conto, const char* centro, WORD tipo, double perc)
	{
		Kvz_TCentriCommesseContiKvz r;
		r.f_Esercizio = anno;
		r.f_ContoKvz = conto;
		r.f_CentroCommessa = centro;
		r.f_Tipo = DataEnum(E_KVZ_TIPOCENTROCOMM, tipo);
		r.f_PercRipartizione = perc;
		Insert(r);
	}
	// Runs the duplication as the user would; nullopt years keep the form's proposal.
	BOOL Duplica(std::optional<int> da, std::optional<int> a, bool bAncheCentri = true)
	{
		// Each call opens a new form on the shared document set, so fields not typed keep the
		// form's own proposal.
		FormDriver form = Apri(RUNTIME_CLASS(Kvz_CDuplicaContiEsercizioDoc), RUNTIME_CLASS(Kvz_CDuplicaContiEsercizioView));
		if (da)
		{
			EXPECT_TRUE(form.Type("Duplicare il piano dei conti a partire dall'esercizio:", CString::Formatted("%d", *da)));
		}
		if (a)
		{
			EXPECT_TRUE(form.Type("nel nuovo esercizio:", CString::Formatted("%d", *a)));
		}
		// The check box starts checked, since runs that don't press it copy the splits; pressing
		// it clears it and leaves the splits out.
		if (!bAncheCentri)
		{
			EXPECT_TRUE(form.Press("Anche commesse e centri di costo"));
		}
		return form.RunBatch();
	}
	// Every row of a year, as "code|description|linked|sign|budget" in code order.
	std::string Conti(int anno)
	{
		// An empty linked account shows as nothing between the bars, e.g. "4001|Solo nel
		// 2027||1|B7".
		return Joined("SELECT ContoKvz, Descrizione, ContoCollegato, InversioneSegno, CodiceBudget FROM Kvz_AnagConti "
					  "WHERE Esercizio = " +
						  std::to_string(anno) + " ORDER BY ContoKvz",
					  "|");
	}
	std::string Centri(int anno)
	{
		// The mask keeps the low 16 bits of the type, and the cast turns a percentage of 60.0 into
		// "60", so rows read like "2001/C1/0/60".
		return Joined("SELECT ContoKvz, CentroCommessa, Tipo & 65535, CAST(PercRipartizione AS INTEGER) FROM "
					  "Kvz_CentriCommPianoConti WHERE Esercizio = " +
						  std::to_string(anno) + " ORDER BY ContoKvz, CentroCommessa, Tipo",
					  "/");
	}
	// Account 2001 is split 60/40 over centres C1 and C2 (type 0), plus job J1 at 100 (type 1);
	// account 3001 has no splits.
	void Anno2026()
	{
		Conto(2026, "2001", "Acquisti", "0101");
		Conto(2026, "3001", "Ricavi", "0201");
		Centro(2026, "2001", "C1", 0, 60);
		Centro(2026, "2001", "C2", 0, 40);
		Centro(2026, "2001", "J1", 1, 100);
	}
};

TEST_F(DuplicaContiEsercizio, OntoAnEmptyYearWithSplitsAndTheProposedYears)
{
	Anno2026();
	// The form proposes the application date's year and the next one.
	ASSERT_TRUE(Duplica(std::nullopt, std::nullopt));
	EXPECT_EQ(Conti(2027), "2001|Acquisti|0101|1|B7 3001|Ricavi|0201|1|B7");
	EXPECT_EQ(Centri(2027), "2001/C1/0/60 2001/C2/0/40 2001/J1/1/100");
	EXPECT_EQ(Conti(2026), "2001|Acquisti|0101|1|B7 3001|Ricavi|0201|1|B7");  // the source stays
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione terminata. Inseriti 2 conti.");
	EXPECT_FALSE(m_pConn->IsInTransaction());
}

TEST_F(DuplicaContiEsercizio, OntoAFilledYearOverwritesAddsAndLeavesTheOthers)
{
	Anno2026();
	// The target's C1 split of 10 becomes the source's 60. C9, absent from the source, stays,
	// giving four splits.
	Conto(2027, "2001", "Vecchia descrizione", "0999");  // overwritten
	Conto(2027, "4001", "Solo nel 2027");                 // left as it is
	Centro(2027, "2001", "C1", 0, 10);
	Centro(2027, "2001", "C9", 0, 90);
	ASSERT_TRUE(Duplica(2026, 2027));
	const std::string atteso = "2001|Acquisti|0101|1|B7 3001|Ricavi|0201|1|B7 4001|Solo nel 2027||1|B7";
	EXPECT_EQ(Conti(2027), atteso);
	EXPECT_EQ(Centri(2027), "2001/C1/0/60 2001/C2/0/40 2001/C9/0/90 2001/J1/1/100");
	// The count is of source accounts copied, so 2001, which was overwritten, counts as well as
	// the newly inserted 3001.
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione terminata. Inseriti 2 conti.");
	// A second run gives the same rows: nothing doubled.
	ASSERT_TRUE(Duplica(2026, 2027));
	EXPECT_EQ(Conti(2027), atteso);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2027"), 4);
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione terminata. Inseriti 2 conti.");
}

TEST_F(DuplicaContiEsercizio, SplitsOnlyWithTheCheckBoxAndOntoItselfNothingChanges)
{
	Anno2026();
	ASSERT_TRUE(Duplica(2026, 2028, false));
	EXPECT_EQ(Conti(2028), "2001|Acquisti|0101|1|B7 3001|Ricavi|0201|1|B7");
	EXPECT_EQ(Centri(2028), "");

	ASSERT_TRUE(Duplica(2026, 2026));
	EXPECT_EQ(Conti(2026), "2001|Acquisti|0101|1|B7 3001|Ricavi|0201|1|B7");
	EXPECT_EQ(Centri(2026), "2001/C1/0/60 2001/C2/0/40 2001/J1/1/100");
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione terminata. Inseriti 2 conti.");
}

TEST_F(DuplicaContiEsercizio, AMissingOrWrongYearIsRefusedWithNoTransactionLeftOpen)
{
	Anno2026();
	// A zero year is typed as "0"; it passes the form but the run refuses it, shows the message
	// and returns FALSE.
	const struct
	{
		int da, a;
		const char* messaggio;
	} casi[] = {
		{2026, 0, "Indicare l'esercizio di destinazione."},
		{0, 2027, "Indicare l'esercizio di origine."},
	};
	for (const auto& c : casi)
	{
		SCOPED_TRACE(c.messaggio);
		EXPECT_FALSE(Duplica(c.da, c.a));
		EXPECT_TRUE(WasShown(c.messaggio));
		EXPECT_FALSE(m_pConn->IsInTransaction());
	}
	// A year no date of the application can have is refused as it is typed.
	{
		FormDriver form = Apri(RUNTIME_CLASS(Kvz_CDuplicaContiEsercizioDoc), RUNTIME_CLASS(Kvz_CDuplicaContiEsercizioView));
		// Type returns FALSE, because the year is checked against 1900..9999 as it is typed, not
		// at run time.
		EXPECT_FALSE(form.Type("nel nuovo esercizio:", "20270"));
		EXPECT_EQ(form.GetLastError(), CString("nel nuovo esercizio: l'anno 20270 non è valido (da 1900 a 9999)."));
	}
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti WHERE Esercizio <> 2026"), 0);

	// A year without accounts runs, and says there was nothing to copy.
	EXPECT_TRUE(Duplica(2019, 2027));
	EXPECT_TRUE(WasShown("Nessun conto raggruppato nell'esercizio 2019: nulla da duplicare."));
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione terminata. Inseriti 0 conti.");
}

// A row the database refuses half-way, or a commit that fails: the new year gets nothing, the
// status says so and the run is no success.
TEST_F(DuplicaContiEsercizio, AWriteErrorOrAFailedCommitKeepsNothing)
{
	Anno2026();
	// Only 3001, second in code order, is refused, so 2001 was already written; the rollback takes
	// it away too.
	RefusingTriggerWhen("KvzTestRifiuta", "BEFORE INSERT", "Kvz_AnagConti", "NEW.ContoKvz = '3001'", "conto rifiutato");
	EXPECT_FALSE(Duplica(2026, 2027));
	EXPECT_TRUE(WasShown("conto rifiutato"));
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione annullata per errori: nessuna modifica registrata.");
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti WHERE Esercizio = 2027"), 0);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2027"), 0);
	EXPECT_FALSE(m_pConn->IsInTransaction());
	DropTrigger("KvzTestRifiuta", "Kvz_AnagConti");

	CommitFailsAfterInsertInto("Kvz_CentriCommPianoConti");
	// Clear drops the earlier run's messages, so WasShown checks only this run.
	m_Ui.Clear();
	EXPECT_FALSE(Duplica(2026, 2027));
	EXPECT_TRUE(WasShown(CommitFailure()));
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione non registrata: nessuna modifica salvata.");
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti WHERE Esercizio = 2027"), 0);
	EXPECT_FALSE(m_pConn->IsInTransaction());

	// With this trigger gone, the same run is expected to succeed and copy both accounts.
	DropTrigger("KvzTestBlocca", "Kvz_CentriCommPianoConti");
	EXPECT_TRUE(Duplica(2026, 2027));
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione terminata. Inseriti 2 conti.");
}

TEST_F(DuplicaContiEsercizio, AbortKeepsWhatWasCopiedAndSaysSo)
{
	Anno2026();
	// The abort request arrives after two progress polls. The run still returns TRUE and keeps the
	// one account copied before it.
	m_Ui.AbortAfterPolls(2);
	EXPECT_TRUE(Duplica(2026, 2027));
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti WHERE Esercizio = 2027"), 1);
	EXPECT_EQ(m_Ui.LastProgressText(), "Elaborazione interrotta su richiesta utente.");
	EXPECT_FALSE(m_pConn->IsInTransaction());
}

}  // namespace
