#pragma once

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvoledb/SqlException.h"

// The commit of a batch's transaction; when it fails, its error shown and the transaction rolled
// back, so that the caller reports nothing as done (in the words of Kvz_NonRegistrata: a commit
// the connection was lost under may have been stored).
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

// What a batch whose commit failed says of its work (strNonRegistrata, "… non registrata: nessuna
// modifica salvata."), unless the connection was lost once the commit went: then whether it was
// stored is not known, and the user is told to look.
inline CString Kvz_NonRegistrata(const CPLVContext* pContext, const CString& strNonRegistrata)
{
	if (!pContext || !pContext->IsCommitInDoubt())
		return strNonRegistrata;
	return CString("Esito incerto: la connessione al database si e' interrotta durante la conferma, non si sa se le "
				   "modifiche sono state salvate: verificare i dati prima di ripetere il lavoro.");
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
