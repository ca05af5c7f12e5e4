#pragma once
// A reclassified code with a progressive (a dividend and a divisor combined by a sign): its
// value over a range is computed from its operands' values over that same range, never the sum
// of its own months, even where the figure is 0 (twelve monthly ratios do not add up to the year's ratio). Each report
// computes it for its own months, kind of data and column; nothing is stored.
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "platform/mfc/CString.h"
#include "platform/plvgeneric/DataObj.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvparser/Expression.h"
#include "platform/plvparser/SymTable.h"

namespace kvzdocuments {

struct ProgressivoCodice
{
	CString segno, dividendo, divisore;
	CString formula = CString();  // the row's formula over the two codes (_RMOL/_RVP*100); empty: their quotient

	bool IsDefinito() const { return !dividendo.IsEmpty() && !divisore.IsEmpty(); }
	// Its figures are quotients: any sign other than "+", "-", "*" divides.
	bool IsRapporto() const { return IsDefinito() && segno != "+" && segno != "-" && segno != "*"; }
};

// The columns of a model's row that make its progressive, and the progressive they make: every
// report reads a row's progressive through these two, its formula with it.
inline void SelezionaProgressivo(SqlTable& tabella, const Kvz_TRiclassificazioneRighe& riga)
{
	tabella.Select(riga.f_SegnoDaApplicare);
	tabella.Select(riga.f_CodRiclDividendoProgr);
	tabella.Select(riga.f_CodRiclDivisoreProgr);
	tabella.Select(riga.f_Formula);
}

inline ProgressivoCodice ProgressivoDellaRiga(const Kvz_TRiclassificazioneRighe& riga)
{
	return {riga.f_SegnoDaApplicare.GetString(), riga.f_CodRiclDividendoProgr.GetString(),
			riga.f_CodRiclDivisoreProgr.GetString(), riga.f_Formula.GetString()};
}

class ProgressiviCalcolati
{
public:
	// valore: a code's own value over the range, as the report shows it without a progressive.
	ProgressiviCalcolati(const std::map<CString, ProgressivoCodice>& codici, std::function<double(const CString&)> valore)
		: m_Codici(codici), m_Valore(std::move(valore))
	{
	}

	// The code's progressive: none when it has none (or its operands lead back to it), else the
	// operation of its operands over the range. A quotient whose divisor adds up to nothing
	// has no figure: it gives 0 and the code is remembered among DivisoriNulli().
	std::optional<double> Progressivo(const CString& codice)
	{
		if (auto it = m_Fatti.find(codice); it != m_Fatti.end())
			return it->second;
		auto it = m_Codici.find(codice);
		if (it == m_Codici.end() || !it->second.IsDefinito() || !m_InCorso.insert(codice).second)
			return std::nullopt;
		const ProgressivoCodice& p = it->second;
		const double d = Valore(p.dividendo);
		const double s = Valore(p.divisore);
		m_InCorso.erase(codice);
		double r = 0;
		if (p.segno == "+")
			r = d + s;
		else if (p.segno == "-")
			r = d - s;
		else if (p.segno == "*")
			r = d * s;
		else if (IsZero(s))
			m_DivisoriNulli.insert(codice);
		else
			r = FormulaSuiTotali(p, d, s).value_or(d / s);
		m_Fatti[codice] = r;
		return r;
	}

	// What the code stands for over the range: its progressive when it has one, else its own value.
	double Valore(const CString& codice)
	{
		if (codice.IsEmpty())
			return 0;
		const std::optional<double> p = Progressivo(codice);
		return p ? *p : m_Valore(codice);
	}

	// The quotients whose divisor added up to nothing over the range (printed as 0).
	const std::set<CString>& DivisoriNulli() const { return m_DivisoriNulli; }

	// The note a print gives for each of them.
	std::vector<CString> Note() const
	{
		std::vector<CString> note;
		for (const CString& codice : m_DivisoriNulli)
			note.push_back(CString::Formatted("Codice %s: il divisore %s è nullo nel periodo, rapporto stampato 0.",
											  codice.GetString(), m_Codici.at(codice).divisore.GetString()));
		return note;
	}

	bool IsRapporto(const CString& codice) const
	{
		auto it = m_Codici.find(codice);
		return it != m_Codici.end() && it->second.IsRapporto();
	}

	static bool IsZero(double v) { return v < GetMonEpsilon() && v > -GetMonEpsilon(); }

	// A quotient's formula applied to the range's dividend and divisor (a percentage stays one);
	// none when it reads anything but the two codes and numbers.
	static std::optional<double> FormulaSuiTotali(const ProgressivoCodice& p, double d, double s)
	{
		if (p.formula.IsEmpty())
			return std::nullopt;
		CString testo = p.formula;
		testo.Replace(',', '.');
		SymTable nomi;
		SymField* pDividendo = nomi.Add("_R" + p.dividendo, DataType::Double);
		SymField* pDivisore = nomi.GetField("_R" + p.divisore);
		if (!pDivisore)
			pDivisore = nomi.Add("_R" + p.divisore, DataType::Double);
		Parser parser(testo, nullptr, -1, 0);
		Expression expr(&nomi);
		if (!expr.Parse(parser, DataType::Double, 0))
			return std::nullopt;
		pDividendo->SetValue(d);
		pDivisore->SetValue(s);
		double r = 0;
		if (!expr.Eval(r))
			return std::nullopt;
		return r;
	}

private:
	const std::map<CString, ProgressivoCodice>& m_Codici;
	std::function<double(const CString&)> m_Valore;
	std::map<CString, double> m_Fatti;
	std::set<CString> m_InCorso;
	std::set<CString> m_DivisoriNulli;
};

// What a formula first divides by through a name: a code of the model through its result
// ("/_RVP", "/ (_RVP)") as the code, any other symbol or a macro as written ("_ADDETTI",
// "__M"); empty when it divides by numbers alone. A row that does so without a progressive has,
// over several months, the sum of its monthly quotients.
inline CString CodiceDivisore(const std::string& formula, const std::set<std::string>& codici)
{
	auto parte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
	for (size_t at = formula.find('/'); at != std::string::npos; at = formula.find('/', at + 1))
	{
		size_t i = at + 1;
		while (i < formula.size() && (formula[i] == ' ' || formula[i] == '('))
			++i;
		if (i >= formula.size() || formula[i] != '_')
			continue;
		size_t fine = i + 1;
		while (fine < formula.size() && parte(formula[fine]))
			++fine;
		const std::string nome = formula.substr(i, fine - i);
		// Divided and multiplied again by a name (x/_ADDC*_ADDETTI), an amount is rescaled, not a
		// ratio made.
		size_t dopo = fine;
		while (dopo < formula.size() && (formula[dopo] == ' ' || formula[dopo] == ')'))
			++dopo;
		if (dopo < formula.size() && formula[dopo] == '*')
		{
			++dopo;
			while (dopo < formula.size() && (formula[dopo] == ' ' || formula[dopo] == '('))
				++dopo;
			if (dopo < formula.size() && formula[dopo] == '_')
				continue;
		}
		if (nome.size() > 2 && nome.compare(0, 2, "_R") == 0 && codici.count(nome.substr(2)))
			return CString(nome.substr(2).c_str());
		if (nome.find_first_not_of('_') != std::string::npos)
			return CString(nome.c_str());
	}
	return CString();
}

}  // namespace kvzdocuments
