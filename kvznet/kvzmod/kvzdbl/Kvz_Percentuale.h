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

// A percentage just typed: one out of its range is put back as it was, the user told why and
// the typing refused (FALSE).
inline BOOL Kvz_PercentualeDigitata(DataPerc& aPerc, LPCTSTR szCampo)
{
	const CString strErrore = Kvz_PercentualeFuoriDominio(aPerc, szCampo);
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
