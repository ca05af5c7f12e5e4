// Data kind "Saldo senza extracontabili": the extra-accounting operands of a formula left out.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "platform/plvparser/Expression.h"

namespace {
// The text in pieces: parentheses, operators, extra-accounting names, and the rest as it is.
class TestoInPezzi
{
public:
	enum Tipo { Aperta, Chiusa, Operatore, Extra, Altro };

	TestoInPezzi(const std::string& text, const std::function<bool(const CString&)>& bExtracont) : m_Text(text)
	{
		const int n = static_cast<int>(text.size());
		for (int i = 0; i < n;)
		{
			const char ch = text[static_cast<size_t>(i)];
			if (std::isspace(static_cast<unsigned char>(ch)))
			{
				++i;
				continue;
			}
			if (ch == '(' || ch == ')' || ch == '+' || ch == '-' || ch == '*' || ch == '/')
			{
				m_Pezzi.push_back({ch == '(' ? Aperta : ch == ')' ? Chiusa : Operatore, i, i + 1});
				++i;
				continue;
			}
			const Kvz_NomeInFormula letto = ch == '_' ? Kvz_LeggiNomeInFormula(text, i) : Kvz_NomeInFormula{};
			const int a = std::max(ch == '_' ? letto.fine : Parser::NameEnd(text, i), i + 1);
			const bool bE = ch == '_' && !letto.bMacro && !letto.nome.IsEmpty() && bExtracont(letto.nome);
			m_bExtra = m_bExtra || bE;
			m_Pezzi.push_back({bE ? Extra : Altro, i, a});
			i = a;
		}
		const int np = Numero();
		// Each parenthesis's other one (np or -1 when it is missing).
		m_Chiusa.assign(static_cast<size_t>(np), np);
		m_Aperta.assign(static_cast<size_t>(np), -1);
		std::vector<int> aperte;
		for (int k = 0; k < np; ++k)
			if (TipoDi(k) == Aperta)
				aperte.push_back(k);
			else if (TipoDi(k) == Chiusa && !aperte.empty())
			{
				m_Chiusa[static_cast<size_t>(aperte.back())] = k;
				m_Aperta[static_cast<size_t>(k)] = aperte.back();
				aperte.pop_back();
			}
	}

	bool HaExtra() const { return m_bExtra; }
	int Numero() const { return static_cast<int>(m_Pezzi.size()); }
	Tipo TipoDi(int k) const { return m_Pezzi[static_cast<size_t>(k)].tipo; }
	int Da(int k) const { return m_Pezzi[static_cast<size_t>(k)].da; }
	int A(int k) const { return m_Pezzi[static_cast<size_t>(k)].a; }
	char Car(int k) const { return m_Text[static_cast<size_t>(Da(k))]; }
	bool Per(int k) const { return TipoDi(k) == Operatore && (Car(k) == '*' || Car(k) == '/'); }

	// The operand's last piece, or -1 when the piece starts none: an extra-accounting name, or a
	// group of only such names, which is an extra-accounting amount too.
	int Operando(int k) const
	{
		if (TipoDi(k) == Aperta && ChiusaDi(k) < Numero() && SoloExtra(k + 1, ChiusaDi(k)))
			return ChiusaDi(k);
		return TipoDi(k) == Extra ? k : -1;
	}

	// The term an operand stands in, within its parentheses.
	struct Termine
	{
		int da, a;               // its first and last piece
		bool bProdotto, bPrimo;  // a product or quotient; the formula's first term, at every level
	};
	Termine TermineDi(int inizio, int fine) const
	{
		Termine t{inizio, fine, false, true};
		for (int k = inizio - 1; k >= 0; --k)
		{
			if (TipoDi(k) == Chiusa && m_Aperta[static_cast<size_t>(k)] >= 0)
				k = m_Aperta[static_cast<size_t>(k)];
			else if (TipoDi(k) == Aperta)
			{
				// The first term of a group leads only where its group does.
				if (ChiusaDi(k) < Numero())
					t.bPrimo = TermineDi(k, ChiusaDi(k)).bPrimo;
				break;
			}
			else if (TipoDi(k) == Chiusa)
				break;
			else if (TraTermini(k))
			{
				t.bPrimo = false;
				break;
			}
			t.bProdotto = t.bProdotto || Per(k);
			t.da = k;
		}
		for (int k = fine + 1; k < Numero(); ++k)
		{
			if (TipoDi(k) == Aperta && ChiusaDi(k) < Numero())
				k = ChiusaDi(k);
			else if (TipoDi(k) == Aperta || TipoDi(k) == Chiusa || TraTermini(k))
				break;
			t.bProdotto = t.bProdotto || Per(k);
			t.a = k;
		}
		return t;
	}

private:
	struct Pezzo
	{
		Tipo tipo;
		int da, a;  // [da, a) of the text
	};
	int ChiusaDi(int k) const { return m_Chiusa[static_cast<size_t>(k)]; }
	// A "+" or "-" after an operand joins two terms; one after an operator or "(" is a sign.
	bool TraTermini(int k) const
	{
		return TipoDi(k) == Operatore && (Car(k) == '+' || Car(k) == '-') && k > 0 &&
			   (TipoDi(k - 1) == Extra || TipoDi(k - 1) == Altro || TipoDi(k - 1) == Chiusa);
	}
	bool SoloExtra(int da, int a) const
	{
		bool bNome = false;
		for (int k = da; k < a; ++k)
		{
			if (TipoDi(k) == Aperta)
			{
				if (ChiusaDi(k) >= a || !SoloExtra(k + 1, ChiusaDi(k)))
					return false;
				k = ChiusaDi(k);
				bNome = true;
			}
			else if (TipoDi(k) == Extra)
				bNome = true;
			else if (TipoDi(k) != Operatore)
				return false;
		}
		return bNome;
	}

	const std::string& m_Text;
	std::vector<Pezzo> m_Pezzi;
	std::vector<int> m_Chiusa, m_Aperta;
	bool m_bExtra = false;
};
}  // namespace

CString Kvz_New_MngFormula::NeutralizzaExtracont(const CString& strText,
												 const std::function<bool(const CString&)>& bExtracont)
{
	const std::string& text = strText.str();
	const TestoInPezzi t(text, bExtracont);
	if (!t.HaExtra())
		return strText;
	const int np = t.Numero();

	// A product or quotient after "+" or "-" (at any level) with an operand left out among its
	// factors is left out whole: the terms dropped, by their first piece.
	std::map<int, int> tolti;
	for (int k = 0; k < np; ++k)
	{
		const int fine = t.Operando(k);
		if (fine < 0)
			continue;
		const TestoInPezzi::Termine termine = t.TermineDi(k, fine);
		if (termine.bProdotto && !termine.bPrimo)
		{
			int& a = tolti[termine.da];
			a = std::max(a, termine.a);
		}
		k = fine;
	}

	std::string out;
	std::set<int> sostituisci;  // "/" after a leading neutral factor becomes "*": 1 / B would invert B
	int scritto = 0;            // the text before this place is in out
	auto copia = [&](int a) {
		for (; scritto < a; ++scritto)
			out += sostituisci.count(scritto) ? '*' : text[static_cast<size_t>(scritto)];
	};
	for (int k = 0; k < np; ++k)
	{
		if (auto it = tolti.find(k); it != tolti.end())
		{
			copia(t.Da(k));
			out += "0";
			scritto = t.A(it->second);
			k = it->second;
			continue;
		}
		const int fine = t.Operando(k);
		if (fine < 0)
			continue;
		// A term of a sum is 0; a factor of the formula's first term is 1.
		const char prima = k > 0 && t.TipoDi(k - 1) == TestoInPezzi::Operatore ? t.Car(k - 1) : 0;
		const char dopo = fine + 1 < np && t.TipoDi(fine + 1) == TestoInPezzi::Operatore ? t.Car(fine + 1) : 0;
		const bool bPrimaPer = prima == '*' || prima == '/';
		const bool bFattore = bPrimaPer || dopo == '*' || dopo == '/';
		if (!bPrimaPer && dopo == '/')
			sostituisci.insert(t.Da(fine + 1));
		copia(t.Da(k));
		const char* neutro = bFattore ? "1" : "0";
		out += t.TipoDi(k) == TestoInPezzi::Aperta ? std::string("(") + neutro + ")" : std::string(neutro);
		scritto = t.A(fine);
		k = fine;
	}
	copia(static_cast<int>(text.size()));
	return out.empty() ? CString("0") : CString(std::move(out));
}
