#pragma once
// What the model document's source files share: the texts' source, the kind of a reclassified
// code, and how a database failure or a row another user holds is said.
#include "kvznet/kvzmod/kvzdbl/KvzDblEnums.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"

namespace kvz_modello {
inline const char* const kSource = "Kvz_CDeRiclassificazioniDoc";

inline const WORD kTipoCodiceRiclassificato = 3;  // tag E_KVZ_TIPOSIMBOLO

inline DataEnum TipoRiclassificato()
{
	return DataEnum(E_KVZ_TIPOSIMBOLO, kTipoCodiceRiclassificato);
}

inline CString MessaggioTipoDrivers()
{
	return AfxLoadSourceString(
		_T("Il tipo modello Drivers non è utilizzabile in questo contesto. Utilizzare il modulo drivers"), kSource);
}

// A row another user holds stops the work that needed it, as a failed write would.
[[noreturn]] inline void RigaBloccata(LPCTSTR szTabella, const DataStr& aChiave)
{
	throw SqlException(CString::Formatted(AfxLoadSourceString(_T("%s: riga %s bloccata da un altro utente."), kSource),
										  szTabella, aChiave.GetString().GetString()));
}

// Shows a database failure of one step; the caller goes on or stops as it must.
inline void MostraErrore(const SqlException& e, const char* method)
{
	ASSERT_RELEASE_TRACE(e.IsKindOf(SqlException::GetThisClass()), method, kSource);
	e.ShowError();
}
}  // namespace kvz_modello
