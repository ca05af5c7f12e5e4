// The explosion of a model row's formula: each operand of the formula, then the accounts and
// cost centres or jobs it is made of, with the month's value and the progressive from January.
// Meant for a spreadsheet.
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "KvzReports.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Progressivi.h"
#include "platform/plvoledb/SqlTable.h"

namespace kvzreports {
namespace {

const char* const kNext = "__CDeRiclassificazioniDoc_Kvz_GetNextRigaEsplos";
const char* const kSubNext = "__CDeRiclassificazioniDoc_Kvz_GetSubNextRigaEsplos";
const char* const kDescr = "__CDeRiclassificazioniDoc_Kvz_GetDescrRigaEsplos";
const char* const kFigura = "__CDeRiclassificazioniDoc_Kvz_GetFiguraRigaEsplos";

// The stored result of the code in a month and from January to it (of the run's data kind):
// what the explosion adds up to. The running figure is the one the prints give: a balance of
// kind 2 or 3 the first or the month's own, a code with a progressive the operation of its
// operands' running figures, any other the sum of its months. Nothing when the run has not
// written the code.
struct Stored
{
	double inMonth = 0, progressive = 0;
	bool ratio = false;
};
std::optional<Stored> StoredResult(int year, const CString& model, const CString& code, int month, int column,
								   WORD kind)
{
	if (month < 1 || month > 12 || column < 0 || column > 10 || kind > 3)
		return std::nullopt;
	try
	{
		Kvz_TRiclassificato rec;
		const DataMon* values[] = {&rec.f_Valore,  &rec.f_Valore1, &rec.f_Valore2, &rec.f_Valore3,
								   &rec.f_Valore4, &rec.f_Valore5, &rec.f_Valore6, &rec.f_Valore7,
								   &rec.f_Valore8, &rec.f_Valore9, &rec.f_Valore10};
		SqlTable t(&rec, AfxGetDefaultSqlSession());
		t.Open();
		t.SelectAll();
		FilterEqual(t, "pEs", rec.f_Esercizio, DataInt(year));
		FilterEqual(t, "pMod", rec.f_ModelloRiclassific, DataStr(model));
		FilterEqual(t, "pTipo", rec.f_TipoDatoPianoBase, DataEnum(E_KVZ_TIPODATOPBASE, kind));
		struct Months
		{
			std::array<double, 13> values{};
			std::array<bool, 13> found{};
			WORD kind = 0;
		};
		std::map<CString, Months> codes;
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			const int m = rec.f_Mese.GetValue();
			if (m < 1 || m > month)
				continue;
			Months& c = codes[rec.f_CodRiclassificato.GetString()];
			c.values[static_cast<size_t>(m)] += values[column]->GetValue();
			c.found[static_cast<size_t>(m)] = true;
			c.kind = rec.f_TipoRiga.GetItemValue();
		}
		t.Close();
		auto it = codes.find(code);
		if (it == codes.end() || !it->second.found[static_cast<size_t>(month)])
			return std::nullopt;
		auto running = [&](const CString& c) {
			auto x = codes.find(c);
			if (x == codes.end())
				return 0.0;
			const Months& v = x->second;
			if (v.kind == 2)
				return v.values[1];
			// Column 9 holds a running total already: its month's figure.
			if (v.kind == 3 || column == 9)
				return v.values[static_cast<size_t>(month)];
			double sum = 0;
			for (int m = 1; m <= month; ++m)
				sum += v.values[static_cast<size_t>(m)];
			return sum;
		};

		std::map<CString, kvzdocuments::ProgressivoCodice> progressives;
		Kvz_TRiclassificazioneRighe row;
		SqlTable rows(&row, AfxGetDefaultSqlSession());
		rows.Open();
		rows.SelectAll();
		FilterEqual(rows, "pEs", row.f_Esercizio, DataInt(year));
		FilterEqual(rows, "pMod", row.f_ModelloRiclassific, DataStr(model));
		for (rows.Query(); !rows.IsEOF(); rows.MoveNext())
			progressives[row.f_CodRiclassificato.GetString()] = kvzdocuments::ProgressivoDellaRiga(row);
		rows.Close();
		kvzdocuments::ProgressiviCalcolati computed(progressives, running);
		return Stored{it->second.values[static_cast<size_t>(month)], computed.Valore(code), computed.IsRapporto(code)};
	}
	catch (const SqlException&)
	{
	}
	return std::nullopt;
}

class CEsplosFormula : public CKvzReport
{
public:
	CEsplosFormula() : CKvzReport("KvzNet.KvzMod.EsplosFormula_Excel", {kNext, kSubNext, kDescr, kFigura}) {}
	std::optional<ReportFormat> GetPreferredFormat() const override { return ReportFormat::Xlsx; }

	void Build(CReportContext& ctx, CReportOutput& out) override
	{
		out.title = "Esplosione formula";
		const int month = ctx.InputInt("w_MeseEsplos");
		out.subtitle = ctx.InputText("w_CodRcl") + " - " + ctx.InputText("w_DescrizioneModello");
		out.inputs = {{"Esercizio", ctx.InputText("w_EsercizioInput")},
					  {"Modello", ctx.InputText("w_ModelloInput")},
					  {"Codice", ctx.InputText("w_CodRcl") + " " + ctx.InputText("w_DescrizioneModello")},
					  {"Formula", ctx.InputText("w_FormulaInput")},
					  {"Mese", MonthName(month)},
					  {"Valore", ctx.InputText("w_DescrizioneValore")}};
		const std::vector<ReportColumn> columns = Columns(month);
		// The rows first: a column is printed only when some row fills it.
		std::vector<Pending> rows;
		PendingRows t{&rows};
		// A symbol whose formula the explosion follows is totalled from its parts, printed under
		// it one level deeper, as they join by "+" and "-"; other operators leave it without a sum.
		struct Open
		{
			CString name;
			int level = 0;
			double sums[2] = {0, 0};
			bool additive = true;
			double nextSign = 1;
			int parts = 0;  // lines and followed symbols under it
			int row = -1;   // its row of the explosion
		};
		std::vector<Open> open;
		const CString subtracts = DataEnum(E_KVZ_SEGNOCONTO, 1).FormatData();
		auto closeTo = [&](int level) {
			while (!open.empty() && open.back().level >= level)
			{
				Open done = std::move(open.back());
				open.pop_back();
				std::vector<ReportCell> cells(10);
				cells[1] = CString("Totale " + done.name);
				// A base-plan symbol totals to its figure as the run reads it; when its lines add up
				// to another, the line says why. Else without parts there is nothing to add up: no
				// figure rather than 0.
				double figure[2] = {0, 0};
				if (done.row >= 0 && ctx.Member<bool>(kFigura, done.row, &figure[0], &figure[1]))
				{
					if (done.parts > 0 && (std::abs(figure[0] - done.sums[0]) >= 0.005 || std::abs(figure[1] - done.sums[1]) >= 0.005))
						cells[4] = CString("figura del simbolo come la legge l'elaborazione (mesi del suo operatore, media, "
										   "massimo o conteggio): non la somma delle righe");
					done.sums[0] = figure[0];
					done.sums[1] = figure[1];
					cells[8] = figure[0];
					cells[9] = figure[1];
				}
				else if (done.additive && done.parts > 0)
				{
					cells[8] = done.sums[0];
					cells[9] = done.sums[1];
				}
				t.AddRow(std::move(cells), true);
				if (!open.empty() && open.back().level == done.level - 1)
				{
					Open& parent = open.back();
					for (int k = 0; k < 2; ++k)
						parent.sums[k] += parent.nextSign * done.sums[k];
					parent.additive = parent.additive && done.additive && done.parts > 0;
					++parent.parts;
					parent.nextSign = 1;
				}
			}
		};
		// A piece of formula text inside a followed formula: "+" and "-" join its parts.
		auto textPart = [&](const CString& text, int level) {
			if (open.empty() || open.back().level != level - 1)
				return;
			const std::string op = CString(text).Trim().str();
			if (op == "-")
				open.back().nextSign = -1;
			else if (op != "+" && !op.empty())
				open.back().additive = false;
		};
		auto indent = [](const CString& text, int level) {
			return text.IsEmpty() ? text : CString(std::string(2 * static_cast<size_t>(std::max(level - 1, 0)), ' ')) + text;
		};
		int row = 0;
		for (;;)
		{
			const int first = row;
			CReportString op, element;
			if (!ctx.Member<bool>(kNext, &row, op.Out(), element.Out()))
				break;
			CString opText = op.Get();
			CReportString description, firstDescription;
			int level = 1, firstLevel = 1;
			bool symbol = false, firstSymbol = false;
			const bool hasElement = ctx.Member<bool>(kDescr, row, description.Out(), &level, &symbol);
			if (row != first)
			{
				// A piece of text and the symbol after it share a row only on the same level; a
				// text followed by another text, or by nothing, is a part of its own (a constant
				// under its symbol), and the next text is read on its own.
				ctx.Member<bool>(kDescr, first, firstDescription.Out(), &firstLevel, &firstSymbol);
				closeTo(firstLevel);
				textPart(opText, firstLevel);
				if (!hasElement || !symbol)
				{
					t.AddRow({"", indent(opText, firstLevel)});
					row = first + 1;
					continue;
				}
				if (firstLevel != level)
				{
					t.AddRow({"", indent(opText, firstLevel)});
					opText = CString();
				}
			}
			closeTo(level);
			if (!symbol)
			{
				textPart(element.Get(), level);
				t.AddRow({opText, indent(element.Get(), level)});
				++row;
				continue;
			}
			t.AddRow({opText, indent(element.Get(), level), "", "", description.Get()});
			open.push_back(Open{element.Get(), level});
			open.back().row = row;
			for (int part = 0;; ++part)
			{
				CReportString text[6];
				double monthValue = 0, progressive = 0;
				if (!ctx.Member<bool>(kSubNext, row, &part, text[0].Out(), text[1].Out(), text[2].Out(), text[3].Out(),
									  text[4].Out(), text[5].Out(), &monthValue, &progressive))
					break;
				t.AddRow({"", "", text[0].Get(), text[1].Get(), text[2].Get(), text[3].Get(), text[4].Get(), text[5].Get(),
						  monthValue, progressive});
				const double sign = text[0].Get() == subtracts || text[3].Get() == subtracts ? -1 : 1;
				open.back().sums[0] += sign * monthValue;
				open.back().sums[1] += sign * progressive;
				++open.back().parts;
			}
			++row;
		}
		closeTo(0);
		AddResultRows(ctx, month, t);
		AddTable(out, columns, rows);
	}

private:
	struct Pending
	{
		std::vector<ReportCell> cells;
		bool strong = false;
	};
	struct PendingRows
	{
		std::vector<Pending>* rows;
		void AddRow(std::vector<ReportCell> cells, bool strong = false) { rows->push_back({std::move(cells), strong}); }
	};

	static std::vector<ReportColumn> Columns(int month)
	{
	return {{"Operatore", ColumnKind::Text, 0.5},
											   {"Elemento", ColumnKind::Text, 1},
											   {"Segno", ColumnKind::Text, 0.5},
											   {"Conto", ColumnKind::Text, 0.9},
											   {"Descrizione", ColumnKind::Text, 1.8},
											   {"Tipo", ColumnKind::Text, 0.6},
											   {"Centro/Commessa", ColumnKind::Text, 0.9},
											   {"Descrizione centro/commessa", ColumnKind::Text, 1.6},
											   {"Valore " + MonthName(month), ColumnKind::Money, 1},
											   {"Progressivo", ColumnKind::Money, 1}};
	}

	static void AddResultRows(const CReportContext& ctx, int month, PendingRows& t)
	{
	// The formula's value last: the figure the explosion was asked for, as the run of the kind
	// exploded stored it; else as a run of each symbol's own choice stored it, where that is
	// the same figure. Otherwise that result is named, without a figure the lines do not add to.
	const CString code = ctx.InputText("w_CodRcl");
	const int year = ctx.InputInt("w_EsercizioInput");
	const CString model = ctx.InputText("w_ModelloInput");
	const int column = ctx.InputInt("w_ColonnaEsplos", 0);
	const auto kind = static_cast<WORD>(ctx.InputInt("w_TipoDatoEsplos", 0));
	const CString others = ctx.InputText("w_SimboliAltroDato");
	auto value = StoredResult(year, model, code, month, column, kind);
	if (!value && kind != 0)
	{
		if (others.IsEmpty())
			value = StoredResult(year, model, code, month, column, 0);
		else if (StoredResult(year, model, code, month, column, 0))
			t.AddRow({"", CString::Formatted("Valore di %s non confrontabile: il risultato elaborato (dato \"%s\") "
											 "non prende per %s il valore \"%s\"; riclassificare con il dato "
											 "\"%s\" per il valore che le righe sommano.",
											 code.GetString(), DataEnum(E_KVZ_TIPODATOPBASE, 0).FormatData().GetString(),
											 others.GetString(), ctx.InputText("w_DescrizioneValore").GetString(),
											 DataEnum(E_KVZ_TIPODATOPBASE, kind).FormatData().GetString())},
					 true);
	}
	if (value)
	{
		std::vector<ReportCell> last(10);
		last[1] = CString("Valore di " + code + " (risultato elaborato)");
		// A quotient or a percentage as the statement prints it.
		const ModelShape shape = ReadModel(year, model, column == 0 ? CString("0") : CString::Formatted("%d", column));
		auto figure = [&](double v) { return value->ratio && !shape.IsPercentage(code) ? ReportCell::Ratio(v) : shape.Amount(code, v); };
		last[8] = figure(value->inMonth);
		last[9] = figure(value->progressive);
		t.AddRow(std::move(last), true);
	}
	}

	// The columns some row fills, and the rows under them.
	static void AddTable(CReportOutput& out, const std::vector<ReportColumn>& columns, const std::vector<Pending>& rows)
	{
	std::vector<size_t> shown;
	for (size_t c = 0; c < columns.size(); ++c)
	{
		bool filled = c <= 1 || columns[c].kind != ColumnKind::Text;
		for (const Pending& r : rows)
			filled = filled || (c < r.cells.size() && !r.cells[c].IsEmpty() && !r.cells[c].GetText().IsEmpty());
		if (filled)
			shown.push_back(c);
	}
	std::vector<ReportColumn> kept;
	for (size_t c : shown)
		kept.push_back(columns[c]);
	CReportTable& table = out.AddTable("Elementi della formula", std::move(kept));
	for (const Pending& r : rows)
	{
		std::vector<ReportCell> cells;
		for (size_t c : shown)
			cells.push_back(c < r.cells.size() ? r.cells[c] : ReportCell());
		table.AddRow(std::move(cells), r.strong);
	}
	}
};

}  // namespace

std::unique_ptr<CReportDefinition> MakeEsplosFormula_Excel()
{
	return std::make_unique<CEsplosFormula>();
}

}  // namespace kvzreports
