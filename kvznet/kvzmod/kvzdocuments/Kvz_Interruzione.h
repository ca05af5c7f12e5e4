#pragma once
// A Ctrl-C asked while a document writes in a transaction of its own: the work is undone before
// its commit and says so, as a save of the framework does; one that comes after the commit finds
// the work done and kept.
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"

// TRUE when the person asked to stop: the caller rolls back instead of committing.
inline BOOL Kvz_FermatoPrimaDelCommit()
{
	if (!AfxIsAbortRequested())
		return FALSE;
	AfxSayWhatWasKept(
		AfxLoadSourceString(_T("Elaborazione interrotta su richiesta utente: nessuna modifica salvata."), "Kvz"));
	return TRUE;
}
