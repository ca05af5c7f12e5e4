// Two stored reclassified statements side by side: the value of each term, the difference and
// its percentage, the carried totals and the projections.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KvzReports.h"

namespace kvzreports {
namespace {

const char* const kGetRiga = "__Kvz_CComparazioneRiclassificDoc_GetRigaComparazione";

class CConfrontoRiclassif : public CKvzReport
{
public:
	CConfrontoRiclassif() : CKvzReport("KvzNet.KvzMod.ConfrontoRiclassif", {kGetRiga}) {}

	// A model by its code and its description, when it has one.
	static CString Named(const CString& model, const CString& description, const char* between)
	{
		return description.IsEmpty() ? model : model + between + description;
	}

	// Model, year and months first: a long line is cut at its end.
	static CString Term(const CReportContext& ctx, int n)
	{
		auto in = [&](const char* name) { return ctx.InputText(CString::Formatted("w_%s%d", name, n)); };
		CString s = Named(in("Modello"), in("DescriModello"), " ") +
					CString::Formatted(", esercizio %s, mesi %s-%s", in("Esercizio").GetString(), in("MeseDa").GetString(),
									   in("MeseA").GetString());
		if (!in("DescriColonnaUsata").IsEmpty())
			s += ", " + in("DescriColonnaUsata");
		if (!in("DescriProiezione").IsEmpty())
			s += ", proiezione " + in("DescriProiezione") + " (saldi del primo o dell'ultimo mese e colonna 9 non proiettati)";
		return s + ", dati " + DataKindText(in("TipoDatoPianoBase"));
	}

	struct Riga
	{
		CString codice, descrizione;
		double v1 = 0, v2 = 0, diff = 0, perc = 0, rip1 = 0, rip2 = 0, pro1 = 0, pro2 = 0;
		int tipo = 0, posizione = 0;
	};

	void Build(CReportContext& ctx, CReportOutput& out) override
	{
		out.title = "Confronto riclassificati";
		const bool proiettato[2] = {!ctx.InputText("w_DescriProiezione1").IsEmpty(),
									!ctx.InputText("w_DescriProiezione2").IsEmpty()};
		out.inputs = {{"Primo termine", Term(ctx, 1)},
					  {"Secondo termine", Term(ctx, 2)},
					  {"Differenza", CString("secondo termine meno primo, come stampati") +
										 (proiettato[0] || proiettato[1] ? " (di un termine proiettato, la proiezione)" : "") +
										 "; la percentuale è sul primo termine"}};
		if (const CString nota = ctx.InputText("w_NotaAssestamenti"); !nota.IsEmpty())
			out.inputs.push_back({"Assestamenti", nota});
		std::vector<Riga> righe;
		bool riportati = false;
		for (int i = 0;; ++i)
		{
			Riga r;
			CReportString codice, descrizione;
			if (!ctx.Member<bool>(kGetRiga, i, codice.Out(), descrizione.Out(), &r.v1, &r.v2, &r.diff, &r.perc, &r.rip1,
								  &r.rip2, &r.tipo, &r.pro1, &r.pro2, &r.posizione))
				break;
			r.codice = codice.Get();
			r.descrizione = descrizione.Get();
			riportati = riportati || r.rip1 != 0 || r.rip2 != 0;
			righe.push_back(r);
		}
		// The statement reads in the model's order, as its print does.
		std::stable_sort(righe.begin(), righe.end(), [](const Riga& a, const Riga& b) { return a.posizione < b.posizione; });

		// Each term's column is headed by its model, year and value column ("CE 2026 Principale"):
		// a CSV has no other place to say which figures it holds. Terms alike in these get their
		// months too.
		CString titolo[2];
		auto in = [&](const char* name, int n) { return ctx.InputText(CString::Formatted("w_%s%d", name, n)); };
		for (int n = 1; n <= 2; ++n)
			titolo[n - 1] = in("Modello", n) + " " + in("Esercizio", n);
		const bool alike = titolo[0] == titolo[1] && in("DescriColonnaUsata", 1) == in("DescriColonnaUsata", 2);
		for (int n = 1; n <= 2; ++n)
		{
			const CString da = in("MeseDa", n), a = in("MeseA", n);
			if (alike)
				titolo[n - 1] += CString::Formatted(
					" %s-%s", MonthName(ctx.InputInt(CString::Formatted("w_MeseDa%d", n), 1)).Left(3).GetString(),
					MonthName(ctx.InputInt(CString::Formatted("w_MeseA%d", n), 12)).Left(3).GetString());
			if (!in("DescriColonnaUsata", n).IsEmpty())
				titolo[n - 1] += " " + in("DescriColonnaUsata", n);
			if (!alike && (da != "1" || a != "12"))
				titolo[n - 1] += ", mesi " + da + "-" + a;
		}
		// Each term's figure of its months, its projection beside it when it is projected.
		std::vector<ReportColumn> colonne = {{"Codice", ColumnKind::Text, 0.8}, {"Descrizione", ColumnKind::Text, 2.4}};
		for (int n = 1; n <= 2; ++n)
		{
			colonne.push_back({titolo[n - 1], ColumnKind::Balance, 1.3});
			if (proiettato[n - 1])
				colonne.push_back({CString::Formatted("Proiettato %d (%s)", n, in("DescriProiezione", n).GetString()),
								   ColumnKind::Balance, 1.2});
		}
		colonne.insert(colonne.end(), {{proiettato[0] || proiettato[1] ? "Differenza (2° - 1°, proiezioni)" : "Differenza (2° - 1°)",
										ColumnKind::Balance, 1.3},
									   {"Diff. %", ColumnKind::Percent, 0.8}});
		if (riportati)
			colonne.insert(colonne.end(), {{"Riportato 1", ColumnKind::Balance, 1.2}, {"Riportato 2", ColumnKind::Balance, 1.2}});
		CReportTable& t = out.AddTable("Confronto per codice", colonne);
		// The first term's model says which rows total others; a term of a budget or a further
		// column which rows have no formula there (a percentage against the zero the run left is
		// no comparison).
		ModelShape shape = ReadModel(ctx.InputInt("w_Esercizio1"), ctx.InputText("w_Modello1"), "0");
		// A code of the second term's model alone prints as it does there (a ratio to four decimals).
		if (ctx.InputText("w_Modello2") != ctx.InputText("w_Modello1") || ctx.InputInt("w_Esercizio2") != ctx.InputInt("w_Esercizio1"))
		{
			const ModelShape second = ReadModel(ctx.InputInt("w_Esercizio2"), ctx.InputText("w_Modello2"), "0");
			shape.ratios.insert(second.ratios.begin(), second.ratios.end());
			shape.percentages.insert(second.percentages.begin(), second.percentages.end());
		}
		ModelShape columns[2];
		for (int n = 1; n <= 2; ++n)
		{
			const CString column = ctx.InputText(CString::Formatted("w_Colonna%d", n), "0");
			if (column != "0")
				columns[n - 1] = ReadModel(ctx.InputInt(CString::Formatted("w_Esercizio%d", n)),
										   ctx.InputText(CString::Formatted("w_Modello%d", n)), column);
		}
		for (int n = 1; n <= 2; ++n)
		{
			const CString model = ctx.InputText(CString::Formatted("w_Modello%d", n));
			if (n == 2 && model == ctx.InputText("w_Modello1"))
				break;
			out.subtitle += (n == 2 ? " e " : "") + Named(model, ctx.InputText(CString::Formatted("w_DescriModello%d", n)), " - ");
		}
		const int kTitolo = 4;  // a title row has no values
		for (const Riga& r : righe)
		{
			if ((r.tipo & 0xFFFF) == kTitolo)
			{
				t.AddRow({r.codice, r.descrizione});
				continue;
			}
			auto importo = [&](double v) { return shape.Amount(r.codice, v); };
			const bool senzaFormula = columns[0].IsUnformulated(r.codice) || columns[1].IsUnformulated(r.codice);
			// The figures compared as they are shown (to the cent, a ratio to its four decimals):
			// a reader subtracts what he reads, and the percentage is of what he reads.
			const double scala = std::pow(10.0, shape.Decimals(r.codice));
			auto stampato = [&](double v) { return std::round(v * scala) / scala; };
			const double c1 = stampato(proiettato[0] ? r.pro1 : r.v1), c2 = stampato(proiettato[1] ? r.pro2 : r.v2);
			const double diff = stampato(c2 - c1);
			// From nothing to a figure is no percentage of the first term: blank, as a division by zero.
			const bool daZero = c1 == 0 && c2 != 0;
			const double perc = c1 == 0 ? 0.0 : std::round(diff * 100.0 / c1 * 100.0) / 100.0;
			std::vector<ReportCell> celle = {r.codice, r.descrizione, importo(r.v1)};
			if (proiettato[0])
				celle.push_back(importo(r.pro1));
			celle.push_back(importo(r.v2));
			if (proiettato[1])
				celle.push_back(importo(r.pro2));
			celle.insert(celle.end(), {importo(diff), senzaFormula || daZero ? ReportCell() : ReportCell(perc)});
			if (riportati)
				celle.insert(celle.end(), {importo(r.rip1), importo(r.rip2)});
			t.AddRow(std::move(celle), shape.IsTotal(r.codice));
		}
	}
};

}  // namespace

std::unique_ptr<CReportDefinition> MakeConfrontoRiclassif()
{
	return std::make_unique<CConfrontoRiclassif>();
}

}  // namespace kvzreports
