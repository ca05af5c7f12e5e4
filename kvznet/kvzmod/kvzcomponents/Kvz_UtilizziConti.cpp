/*
 * Holds two function pointers that the host may set, one for accounts and one for extra-accounting
 * codes, and passes each recount to the one that was set. With none set, or an empty list, the
 * recount gives TRUE and calls nothing.
 */
#include "kvznet/kvzmod/kvzcomponents/Kvz_UtilizziConti.h"

namespace {
Kvz_RicontoUtilizziConti g_pfnRiconto = nullptr;
Kvz_RicontoUtilizziConti g_pfnRicontoCodici = nullptr;
}

void Kvz_ImpostaRicontoUtilizziCodici(Kvz_RicontoUtilizziConti pfn)
{
	g_pfnRicontoCodici = pfn;
}

BOOL Kvz_RicontaUtilizziCodici(CBaseDocument* pDoc, const DataInt& aEsercizio, const std::vector<CString>& codici)
{
	if (!g_pfnRicontoCodici || codici.empty())
		return TRUE;
	return g_pfnRicontoCodici(pDoc, aEsercizio, codici);
}

void Kvz_ImpostaRicontoUtilizziConti(Kvz_RicontoUtilizziConti pfn)
{
	g_pfnRiconto = pfn;
}

BOOL Kvz_RicontaUtilizziConti(CBaseDocument* pDoc, const DataInt& aEsercizio, const std::vector<CString>& conti)
{
	if (!g_pfnRiconto || conti.empty())
		return TRUE;
	return g_pfnRiconto(pDoc, aEsercizio, conti);
}
