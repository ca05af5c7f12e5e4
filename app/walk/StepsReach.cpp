// The steps through what the other paths seldom reach: the module's parameters, the short
// descriptions, and the rows the cost drivers' phases write (kinds "Drivers ripartiti" and
// "Ricalcolo dopo i drivers").
#include "app/walk/Steps.h"

#include <fmt/format.h>

#include <algorithm>

namespace walk {

bool Generator::BuildReach(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;

    if (kind == "parameters" || kind == "parameters-mistyped") {
        // The single parameters row: the VAT payment and the segments' names. The reading basis
        // and the segments' lengths shape every stored plan, and the flags of what the import
        // leaves are set when the row is made: they stay.
        if (company.Query("SELECT IDParam FROM Kvz_Parametri").empty())
            return false;
        a = {"open", Doc("DParametri"), "--edit", "--set=Pagamento IVA=" + OneOf(std::vector<std::string>{"Mensile", "Trimestrale"})};
        if (Chance(50))
            a.push_back(fmt::format("--set=Nome segmento {}:=Livello {}", Pick(1, 2), NewCode("", 3)));
        if (kind == "parameters-mistyped")
            a.push_back(OneOf(std::vector<std::string>{"--set=Numero segmenti:=9", "--set=Numero segmenti:=-1",
                                                        "--set=Lunghezza del mastro:=x"}));
        a.push_back("--save");
        return true;
    }
    if (kind == "short-descriptions" || kind == "short-descriptions-clash") {
        // A model's row given a short description, shown beside the model's own; a code the grid
        // holds already, given again, is refused before the table is touched.
        auto rows = company.Query("SELECT ModelloRiclassific, CodRiclassificato FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? "
                                  "ORDER BY ModelloRiclassific, Posizione", {year});
        if (rows.empty())
            return false;
        auto held = Column(company.Query("SELECT CodRiclassificato FROM Kvz_DescrizioniBrevi ORDER BY CodRiclassificato"));
        const char* grid = "Descrizioni brevi";
        a = {"open", Doc("DDescrizioniBrevi")};
        std::vector<std::string> free;
        for (const auto& r : rows)
            if (std::find(held.begin(), held.end(), Text(r[1])) == held.end())
                free.push_back(Text(r[1]));
        // A code held already: given again it is refused; else its short description typed anew.
        if (kind == "short-descriptions-clash" || free.empty() || Chance(50)) {
            if (held.empty())
                return false;
            const std::string code = OneOf(held);
            if (kind == "short-descriptions-clash") {
                a.insert(a.end(), {"--add-row", grid, fmt::format("--cell={}:{}:Codice={}", grid, held.size() + 1, code)});
            } else {
                a.push_back(fmt::format("--cell={}:Codice={}:Descrizione breve=Breve {}", grid, code, NewCode("", 3)));
                if (Chance(40))
                    a.push_back(fmt::format("--cell={}:Codice={}:Modello={}", grid, code, Text(OneOf(rows)[0])));
            }
            a.push_back("--run");
            return true;
        }
        const size_t line = held.size() + 1;
        a.insert(a.end(), {"--add-row", grid, fmt::format("--cell={}:{}:Codice={}", grid, line, OneOf(free)),
                           fmt::format("--cell={}:{}:Descrizione breve=Breve {}", grid, line, NewCode("", 3))});
        if (Chance(50))
            a.push_back(fmt::format("--cell={}:{}:Modello={}", grid, line, Text(OneOf(rows)[0])));
        if (Chance(30))
            a.push_back(fmt::format("--cell={}:{}:Sel.=Si", grid, line));
        a.push_back("--run");
        return true;
    }
    if (kind == "row-drivers-kind") {
        // A driver's target given a row the phases fill: one of kind "Drivers ripartiti" that a
        // driver's cost lines can share onto, or one of kind "Ricalcolo dopo i drivers" whose
        // formula reads what the shares left (its following phase computes it).
        auto targets = company.Query("SELECT DISTINCT r.ModelloRiclassific, r.CodRiclassificato FROM Kvz_RiclassificazioneRighe r "
                                     "JOIN KvzDriversModelli m ON m.EsercizioRiclassific = r.Esercizio AND m.ModelloRiclassific = "
                                     "r.ModelloRiclassific JOIN Kvz_RiclassificazioneTesta t ON t.Esercizio = r.Esercizio AND "
                                     "t.ModelloRiclassific = r.ModelloRiclassific WHERE r.Esercizio = ? AND TRIM(m.Ditta) IN ('', '.') "
                                     "AND t.TipoModello % 65536 = 0 AND r.TipoRiga % 65536 IN (6, 7) "
                                     "ORDER BY r.ModelloRiclassific, r.CodRiclassificato", {year});
        if (targets.empty())
            return false;
        const Row& t = OneOf(targets);
        const std::string model = Text(t[0]), code = NewCode("W", 2);
        a = ModelEdit(model, year_);
        AddRow(a, code);
        if (Chance(40)) {
            a.push_back(RowCell(code, "TipoRiga", "Drivers ripartiti"));
        } else {
            a.push_back(RowCell(code, "TipoRiga", "Ricalcolo dopo i drivers"));
            a.push_back(RowCell(code, "Formula", fmt::format("_R{}*{}+{}", Text(t[1]), Pick(1, 3), Pick(0, 100))));
        }
        a.push_back("--save");
        return true;
    }
    return false;
}

}  // namespace walk
