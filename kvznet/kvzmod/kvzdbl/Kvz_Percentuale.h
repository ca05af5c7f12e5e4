#pragma once
// A split percentage (of an account's balance or budget over its cost centres and jobs) is a
// share of the whole: from 0 to 100. More, or less than nothing, would hand out what the account
// does not have.
#include "platform/plvgeneric/DataObj.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CParsedCtrl.h"
#include "platform/plvges/CAbstractFormDoc.h"

// Why the percentage is out of its range, naming the field; empty when it is within.
inline CString Kvz_PercentualeFuoriDominio(const DataPerc& aPerc, LPCTSTR szCampo)
{
	const double d = aPerc.GetValue();
	if (d >= 0.0 && d <= 100.0)
		return CString();
	return CString::Formatted("%s: %s è fuori dall'intervallo da 0 a 100.", szCampo, aPerc.FormatData().GetString());
}

// A percentage just typed and refused for strErrore (none: accepted, TRUE): put back as it was,
// the user told why and the typing refused (FALSE).
inline BOOL Kvz_PercentualeAccettata(DataPerc& aPerc, const CString& strErrore)
{
	if (strErrore.IsEmpty())
		return TRUE;
	if (const DataObj* pOld = AfxGetOldCtrlData())
		aPerc.Assign(*pOld);
	else
		aPerc = 0.0;
	AfxMessageBox(strErrore, MB_OK | MB_ICONERROR);
	AfxNoteRefusal();
	return FALSE;
}

// A percentage just typed: one out of its range is refused.
inline BOOL Kvz_PercentualeDigitata(DataPerc& aPerc, LPCTSTR szCampo)
{
	return Kvz_PercentualeAccettata(aPerc, Kvz_PercentualeFuoriDominio(aPerc, szCampo));
}

// The shares of one kind (the split or the budget's) of an account's centres, or of its jobs, are
// parts of one whole: why their total is refused, naming the account and the total; empty when
// it is at most 100.
inline CString Kvz_QuoteOltreIlTutto(const DataStr& aConto, LPCTSTR szCampo, bool bCommesse, double dTotale)
{
	if (dTotale <= 100.0 + DataPerc::GetStaticEpsilon())
		return CString();
	return CString::Formatted("Conto %s: le %s %s sommano %s, oltre il 100%%.", aConto.GetString().GetString(), szCampo,
							  bCommesse ? "delle commesse" : "dei centri di costo", DataPerc(dTotale).FormatData().GetString());
}

// A share just typed that takes its kind past the whole (dAltre: the other shares of that kind)
// is refused.
inline BOOL Kvz_QuotaDigitata(DataPerc& aPerc, LPCTSTR szCampo, const DataStr& aConto, bool bCommesse, double dAltre)
{
	return Kvz_PercentualeAccettata(aPerc, Kvz_QuoteOltreIlTutto(aConto, szCampo, bCommesse, dAltre + aPerc.GetValue()));
}
