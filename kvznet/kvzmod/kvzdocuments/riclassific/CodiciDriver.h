#pragma once
// The codes a cost driver reads and writes in one of its targets: the measuring code must be a
// row of the target, and each reallocation code a row of the drivers' kinds ("Drivers",
// "Drivers ripartiti"), which the run leaves to the driver phases, and not the measuring code.
// The driver's save refuses what is wrong, the run fails the driver on it.
#include <functional>
#include <optional>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/KvzDblEnums.h"
#include "platform/mfc/CString.h"
#include "platform/plvgeneric/DataObj.h"

namespace kvzdocuments {

// tipoRiga: the kind (its plain value) of the target's row of a code; none when it has no such row.
// The first fault, as "il codice X non è una riga del modello M", or none.
inline std::optional<CString> ErroreCodiciDriver(const CString& strModello, const CString& strMisura,
												 const std::vector<CString>& ribaltamenti,
												 const std::function<std::optional<DWORD>(const CString&)>& tipoRiga)
{
	auto stesso = [](CString a, CString b) {
		a.Trim();
		b.Trim();
		return a.CompareNoCase(b) == 0;
	};
	if (!strMisura.IsEmpty() && !tipoRiga(strMisura))
		return CString::Formatted("il codice drivers %s non è una riga del modello %s", strMisura.GetString(),
								  strModello.GetString());
	const DWORD nDrivers = DataEnum(E_KVZ_TIPORIGA, 6).GetValue();
	const DWORD nRipartiti = DataEnum(E_KVZ_TIPORIGA, 7).GetValue();
	for (const CString& strCodice : ribaltamenti)
	{
		if (strCodice.IsEmpty())
			continue;
		if (!strMisura.IsEmpty() && stesso(strCodice, strMisura))
			return CString::Formatted("il codice di ribaltamento %s è il codice drivers che misura il driver",
									  strCodice.GetString());
		const std::optional<DWORD> tipo = tipoRiga(strCodice);
		if (!tipo)
			return CString::Formatted("il codice di ribaltamento %s non è una riga del modello %s", strCodice.GetString(),
									  strModello.GetString());
		if (*tipo != nDrivers && *tipo != nRipartiti)
			return CString::Formatted("la riga %s del modello %s non è di tipo Drivers", strCodice.GetString(),
									  strModello.GetString());
	}
	return std::nullopt;
}

}  // namespace kvzdocuments
