#pragma once

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvoledb/SqlException.h"

// The commit of a batch's transaction; when it fails, its error shown and the transaction rolled
// back, so that the caller reports nothing as done.
inline bool Kvz_ConfermaTransazione(CPLVContext* pContext)
{
	try
	{
		if (pContext->Commit())
			return true;
	}
	catch (const SqlException& e)
	{
		e.ShowError();
	}
	pContext->Rollback();
	return false;
}

// What the user is told when another user's work (a batch, a save) held the company for longer
// than a step waits for it.
inline CString Kvz_AziendaOccupata()
{
	return CString("L'azienda è occupata da un'elaborazione in corso di un altro utente: nessuna modifica "
				   "registrata, riprovare al suo termine.");
}

// Within the transaction, other users' batches kept out: a run in progress is waited for (one
// started later waits for this work). False when one held the company too long, the user then
// told so in the words given; another error was shown as it met it.
inline bool Kvz_SenzaElaborazioniInCorso(CPLVContext* pContext, const CString& occupata = Kvz_AziendaOccupata())
{
	if (pContext->KeepOutOtherBatches())
		return true;
	if (pContext->IsBusy())
		AfxMessageBox(occupata, MB_OK | MB_ICONWARNING);
	return false;
}

// Why a transaction could not begin, as the user is told: another user's batch holding the
// company, or no reason known.
inline CString Kvz_TransazioneNonAperta(const CPLVContext* pContext)
{
	return pContext && pContext->IsBusy() ? Kvz_AziendaOccupata()
										  : CString("Non è possibile aprire una nuova transazione.");
}

// On a server, one save at a time of the records of a table (another user's save waits or, past
// the wait, makes this false): a new record's check that its key is free then sees what another
// user created meanwhile, as on SQLite. Other errors are raised.
inline bool Kvz_UnSalvataggioAllaVolta(CPLVContext* pContext, const CString& table)
{
	try
	{
		pContext->KeepOutOtherWriters(table);
	}
	catch (const SqlException& e)
	{
		if (!e.IsBusy())
			throw;
		return false;
	}
	return true;
}
