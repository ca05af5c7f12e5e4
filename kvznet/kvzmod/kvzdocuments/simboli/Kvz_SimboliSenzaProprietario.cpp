#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_SimboliSenzaProprietario.h"

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "platform/plvoledb/SqlConnection.h"

void Kvz_TogliSimboliSenzaProprietario(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aNome)
{
	if (aEsercizio.IsEmpty() || aNome.IsEmpty())
		return;
	for (LPCTSTR szTabella :
		 {Kvz_TAnagSimboli::GetStaticName(), Kvz_TSimboliPianoBase::GetStaticName(),
		  Kvz_TElencoContiSimboloPBase::GetStaticName(), Kvz_TSimboliCodiciExtracont::GetStaticName(),
		  Kvz_TSimboliCodiciRiclass::GetStaticName(), Kvz_TSimboliOutputRiclass::GetStaticName(),
		  Kvz_TAnagMacro::GetStaticName()})
		pSession->ExecuteSQL(
			CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND ModelloRiclassific = ? AND NOT EXISTS (SELECT 1 "
							   "FROM %s m WHERE m.Esercizio = ? AND m.ModelloRiclassific = ?) AND NOT EXISTS (SELECT 1 "
							   "FROM %s c WHERE c.Esercizio = ? AND c.CodExtracont = ?)",
							   szTabella, Kvz_TRiclassificazioneTesta::GetStaticName(),
							   Kvz_TCodExtracontabiliTesta::GetStaticName()),
			{&aEsercizio, &aNome, &aEsercizio, &aNome, &aEsercizio, &aNome});
}
