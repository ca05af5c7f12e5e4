#pragma once
// A list symbol over the totals of every cost centre (or job), such as the sum of every centre's
// direct margin that a common part subtracts, is the list as saved: a centre that comes later is
// not in it. A model made for such a centre offers to add it to those lists, so that what its model
// counts is not counted again in what the lists leave over.
#include <vector>

#include "platform/plvgeneric/DataObj.h"

class CBaseDocument;
class SqlSession;

struct Kvz_ListaDiTuttiICentri
{
	DataStr modello;  // the symbol's model (or extra-accounting code)
	DataStr simbolo;
	DataEnum segno;
	DataBool selContoVuoto;
	DataStr centro;  // the centre's code as the list holds it, when it does
};

// The base-plan list symbols of the year, of this company, that read by their totals (every account)
// each centre of nTipo's kind (0 cost centres, 1 jobs) the year knows but aCentro, at least two,
// all with one sign, and aCentro too (bConIlCentro) or not. None when aCentro is no centre of that
// kind. Raises SqlException.
std::vector<Kvz_ListaDiTuttiICentri> Kvz_ListeDiTuttiICentri(SqlSession* pSession, CBaseDocument* pDoc,
															  const DataInt& aEsercizio, const DataStr& aCentro,
															  int nTipo, bool bConIlCentro);
// "NAME (model), ..." as a question names them.
CString Kvz_NomiDelleListe(const std::vector<Kvz_ListaDiTuttiICentri>& liste);
// Adds aCentro to each list as the other centres stand in it, then counts the uses of the lists'
// models again, in pDoc's transaction. FALSE, said, on a failure.
BOOL Kvz_AggiungiCentroAlleListe(CBaseDocument* pDoc, SqlSession* pSession, const DataInt& aEsercizio,
								 const DataStr& aCentro, int nTipo, const std::vector<Kvz_ListaDiTuttiICentri>& liste);
// Before a new model of a centre (nTipo 0) or a job (1) is saved: the lists of every other centre
// that miss it, to add it to once the model is written, when the user says so (else none). FALSE
// when the user cancels, or nobody answers: the model is not saved. Raises SqlException.
BOOL Kvz_ChiediCentroNelleListe(CBaseDocument* pDoc, SqlSession* pSession, const DataInt& aEsercizio,
								const DataStr& aCentro, int nTipo, std::vector<Kvz_ListaDiTuttiICentri>& liste);
// Before a centre's (or job's) model is deleted: offers to take the centre off the lists that total
// every centre of its kind, and does so, in pDoc's transaction, when the user says yes. FALSE when
// the user cancels, nobody answers (nothing is to be deleted) or the recount fails. Raises
// SqlException.
BOOL Kvz_ChiediCentroFuoriDalleListe(CBaseDocument* pDoc, SqlSession* pSession, const DataInt& aEsercizio,
									 const DataStr& aCentro, int nTipo);
