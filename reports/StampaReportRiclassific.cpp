// The reclassified report of the base plan, four months at a time: per code the value of each
// month of the range, then the value and the carried total of the whole range. A spreadsheet
// also gets every month of the range on one sheet. A grouping prints its sum, then each member
// under its title row: titles and each member's totals stand out, and a column names the member
// a row belongs to, for a spreadsheet to filter by.
#include <algorithm>
#include <map>

#include "KvzReports.h"

namespace kvzreports {
namespace {

const char* const kSomething[] = {"__CStampaReportRiclassificDoc_Kvz_QualcosaInQuadrim1",
								  "__CStampaReportRiclassificDoc_Kvz_QualcosaInQuadrim2",
								  "__CStampaReportRiclassificDoc_Kvz_QualcosaInQuadrim3"};
const char* const kRow[] = {"__CStampaReportRiclassificDoc_Kvz_GetRigaQuadrim1",
							"__CStampaReportRiclassificDoc_Kvz_GetRigaQuadrim2",
							"__CStampaReportRiclassificDoc_Kvz_GetRigaQuadrim3"};

// A code of the print: its months' values, its range value and carried total.
struct Line
{
	CString member;  // in a grouping's print, the member (or the grouping, for its sum) of the row
	CString code, description;
	int kind = 0;
	std::map<int, double> months;
	double range = 0, carried = 0;
};

constexpr int kTitolo = 4;  // a title row heads the rows under it: no values

// The lines of the print's three periods as its document gives them, each under the member whose
// title came last (a grouping's); whether some line has a carried total.
bool ReadPeriods(CReportContext& ctx, int dal, int al, std::vector<Line> (&periods)[3])
{
	bool carried = false;
	for (int p = 0; p < 3; ++p)
	{
		if (!ctx.Member<bool>(kSomething[p]))
			continue;
		CString member;
		for (int i = 0;; ++i)
		{
			CReportString code, description;
			double v[10] = {};
			int kind = 0;
			if (!ctx.Member<bool>(kRow[p], i, code.Out(), description.Out(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
								  &v[6], &v[7], &v[8], &v[9], &kind))
				break;
			Line line;
			line.code = code.Get();
			line.description = description.Get();
			line.kind = kind & 0xFFFF;
			if (line.kind == kTitolo)
				member = line.code;
			line.member = member;
			// The months' values; a month outside the range stays blank.
			for (int m = 0; m < 4; ++m)
			{
				const int month = p * 4 + m + 1;
				if (month >= dal && month <= al)
					line.months[month] = v[m * 2];
				carried = carried || v[m * 2 + 1] != 0;
			}
			line.range = v[8];
			line.carried = v[9];
			carried = carried || v[9] != 0;
			periods[p].push_back(std::move(line));
		}
	}
	return carried;
}

class CStampaReportRiclassific : public CKvzReport
{
public:
	CStampaReportRiclassific()
		: CKvzReport(kStampaReportRiclassific, {kSomething[0], kSomething[1], kSomething[2], kRow[0], kRow[1], kRow[2]})
	{
	}
	void Build(CReportContext& ctx, CReportOutput& out) override
	{
		const CString model = ctx.InputText("w_ModelloInput");
		const int year = ctx.InputInt("w_EsercInput");
		const CString column = ctx.InputText("w_ColonnaInput", "0");
		const ModelShape shape = ReadModel(year, model, column);
		// The statement is named by its model (or grouping); what kind of print it is comes under it.
		out.title = shape.description.IsEmpty() ? model : model + " - " + shape.description;
		out.subtitle = CString::Formatted("Riclassificazione del piano base - esercizio %d - dati: %s - colonna valori: %s",
										  year, DataKindText(ctx.InputText("w_TipoDatoPBase")).GetString(),
										  ColumnText(column, year, model).GetString());
		// The data kind's first item lets each symbol say which balance it takes.
		out.inputs = {{"Modello", model},
					  {"Esercizio", ctx.InputText("w_EsercInput")},
					  {"Dal mese", MonthName(ctx.InputInt("w_DalMeseInput", 1))},
					  {"Al mese", MonthName(ctx.InputInt("w_AlMeseInput", 12))},
					  {"Dati", DataKindText(ctx.InputText("w_TipoDatoPBase"))},
					  {"Colonna valori", ColumnText(column, year, model)}};
		if (const CString nota = ctx.InputText("w_NotaAssestamenti"); !nota.IsEmpty())
			out.inputs.push_back({"Assestamenti", nota});
		const int dal = ctx.InputInt("w_DalMeseInput", 1);
		const int al = ctx.InputInt("w_AlMeseInput", 12);

		// Every line of the three periods first: the carried totals are shown only when some has one.
		std::vector<Line> periods[3];
		const bool carried = ReadPeriods(ctx, dal, al, periods);

		// A grouping's print opens with its sum, under a title of its own code.
		bool grouping = false;
		CString firstMember;
		for (auto& period : periods)
			for (const Line& l : period)
				if (l.kind == kTitolo && l.code.CompareNoCase(model) != 0 && firstMember.IsEmpty())
					firstMember = l.code;
		for (auto& period : periods)
			if (!period.empty())
			{
				grouping = period.front().kind == kTitolo && period.front().code.CompareNoCase(model) == 0;
				break;
			}
		// Each member's rows as its model makes them (its totals bold, its ratios as quotients);
		// the grouping's sum as its first member's, whose rows it sums.
		std::map<CString, ModelShape> shapes;
		auto shapeOf = [&](const Line& l) -> const ModelShape& {
			if (!grouping || l.member.IsEmpty())
				return shape;
			const CString member = l.member.CompareNoCase(model) == 0 ? firstMember : l.member;
			auto it = shapes.find(member);
			if (it == shapes.end())
				it = shapes.emplace(member, ReadModel(year, member, column)).first;
			return it->second;
		};
		auto strong = [&](const Line& l) { return l.kind == kTitolo ? grouping : shapeOf(l).IsTotal(l.code); };
		const CString range = CString::Formatted("%s-%s", MonthName(dal).Left(3).GetString(), MonthName(al).Left(3).GetString());
		// The range's figure of a balance is the balance of its first or last month: a model
		// made of balances alone (a balance sheet) heads it as that month's balance.
		constexpr int kSaldoIniziale = 2, kSaldoFinale = 3;
		std::map<int, bool> kinds;
		for (auto& period : periods)
			for (const Line& l : period)
				if (l.kind != kTitolo)
					kinds[l.kind] = true;
		const bool balances = kinds.size() == 1 && (kinds.count(kSaldoIniziale) || kinds.count(kSaldoFinale));
		// Column 9 is a running total: over the range, its last month's.
		const CString rangeHeading = column == "9" ? "Progressivo " + MonthName(al).Left(3)
									 : !balances ? "Totale " + range
												 : "Saldo " + MonthName(kinds.count(kSaldoFinale) ? al : dal).Left(3);
		auto columns = [&](int first, int last) {
			std::vector<ReportColumn> c{{"Codice", ColumnKind::Text, 0.9}, {"Descrizione", ColumnKind::Text, 2.6}};
			if (grouping)
				c.insert(c.begin(), {"Membro", ColumnKind::Text, 0.8});
			for (int m = first; m <= last; ++m)
				c.push_back({MonthName(m), ColumnKind::Money, 1});
			c.push_back({rangeHeading, ColumnKind::Money, 1.1});
			if (carried)
				c.push_back({"Riportato", ColumnKind::Money, 1});
			return c;
		};
		auto cells = [&](const Line& l, int first, int last) {
			std::vector<ReportCell> row{l.code, l.description};
			if (grouping)
				row.insert(row.begin(), ReportCell(l.member));
			if (l.kind == kTitolo)
				return row;
			const ModelShape& rowShape = shapeOf(l);
			for (int m = first; m <= last; ++m)
			{
				auto it = l.months.find(m);
				row.push_back(it == l.months.end() ? ReportCell() : rowShape.Amount(l.code, it->second));
			}
			row.push_back(rowShape.Amount(l.code, l.range));
			if (carried)
				row.push_back(rowShape.Amount(l.code, l.carried));
			return row;
		};

		for (int p = 0; p < 3; ++p)
		{
			if (periods[p].empty())
				continue;
			// The months asked for of the period, none outside the range.
			const int first = std::max(p * 4 + 1, dal), last = std::min(p * 4 + 4, al);
			CReportTable& t = out.AddTable(
				CString::Formatted("Quadrimestre %d (%s - %s)", p + 1, MonthName(first).GetString(), MonthName(last).GetString()),
				columns(first, last));
			t.SetSheetName(CString::Formatted("Quadrimestre %d %s-%s", p + 1, MonthName(first).Left(3).GetString(),
											  MonthName(last).Left(3).GetString()));
			for (const Line& l : periods[p])
				t.AddRow(cells(l, first, last), strong(l));
		}

		// The whole range on one sheet: a code's lines of the three periods joined, in the
		// order the codes first came; a grouping's members, each under its title, apart.
		std::vector<Line> joined;
		std::map<std::pair<int, CString>, size_t> at;
		for (auto& period : periods)
			for (int block = 0; const Line& l : period)
			{
				block += l.kind == kTitolo;
				auto [it, added] = at.emplace(std::pair{block, l.code}, joined.size());
				if (added)
					joined.push_back(l);
				else
					joined[it->second].months.insert(l.months.begin(), l.months.end());
			}
		CReportTable& all = out.AddTable("Mesi " + range + (balances ? " e saldo" : " e totale"), columns(std::max(dal, 1), std::min(al, 12)));
		all.SetSpreadsheetOnly(!joined.empty());
		all.SetWhole(!joined.empty());
		for (const Line& l : joined)
			all.AddRow(cells(l, std::max(dal, 1), std::min(al, 12)), strong(l));
	}
};

}  // namespace

std::unique_ptr<CReportDefinition> MakeStampaReportRiclassific()
{
	return std::make_unique<CStampaReportRiclassific>();
}

}  // namespace kvzreports
