/*
 * Binds the reclassification model headers, one row per year and model code, to records. The full
 * record binds the shared columns plus TuttiOperatori and a local selection flag, and adds an
 * index on the code alone. The _Ext record binds only the shared columns, optionally on a given
 * connection. A keyed reader and a keyed updater find a header by year and model, and a hotlink
 * looks up the models of one year, which starts as the application date's year.
 */
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"

#include "kvznet/kvzmod/kvzdbl/KvzDblLunghezze.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvges/CodeLookup.h"

namespace {
const char* const kSource = "Kvz_TRiclassificazioneTesta";

// The columns both records bind; another company's table has no TuttiOperatori after them.
template <class Rec>
void BindColumns(Rec& r, RecordBinder& b)
{
	b.Key("Esercizio", r.f_Esercizio).Year();
	b.Key("ModelloRiclassific", r.f_ModelloRiclassific).Code(kKvzLenCodice, true);
	b.Col("Descrizione", r.f_Descrizione).Text(kKvzLenDescrizione);
	b.Col("Priorita", r.f_Priorita);
	b.Col("DataCreazione", r.f_DataCreazione);
	b.Col("DataUltModifica", r.f_DataUltModifica);
	b.Col("DataInizio", r.f_DataInizio);
	b.Col("DataFine", r.f_DataFine);
	b.Col("TipoModello", r.f_TipoModello);
	b.Col("FormulaCalcParametrico", r.f_FormulaCalcParametrico);
}
}  // namespace

// ---- records ---------------------------------------------------------------------------------

Kvz_TRiclassificazioneTesta::Kvz_TRiclassificazioneTesta(BOOL bCallInit)
	: SqlRecord(GetStaticName(), nullptr, TABLE_TYPE, FALSE)
{
	// The model code is set to upper case before binding, in this constructor and in the _Ext one
	// alike.
	f_ModelloRiclassific.SetUpperCase(TRUE);
	BindRecord();
	if (bCallInit)
		Init();
}

void Kvz_TRiclassificazioneTesta::BindRecord()
{
	RecordBinder b(*this);
	BindColumns(*this, b);
	// Bound after the shared columns, so TuttiOperatori belongs only to this record's column list,
	// not to the _Ext record's.
	b.Col("TuttiOperatori", f_TuttiOperatori);
	BIND_LOCAL(b, "Selezionata", l_Selezionata, 0);
	b.End();
	// A model found by its code, whatever the year (a search that gives the code alone).
	AddIndex({"ModelloRiclassific"});
}

// Delegates with a null connection.
Kvz_TModRiclassTeste_Ext::Kvz_TModRiclassTeste_Ext(BOOL bCallInit) : Kvz_TModRiclassTeste_Ext(nullptr, bCallInit) {}

Kvz_TModRiclassTeste_Ext::Kvz_TModRiclassTeste_Ext(SqlConnection* pConnection, BOOL bCallInit)
	: SqlRecord(GetStaticName(), pConnection, TABLE_TYPE, FALSE)
{
	f_ModelloRiclassific.SetUpperCase(TRUE);
	BindRecord();
	if (bCallInit)
		Init();
}

void Kvz_TModRiclassTeste_Ext::BindRecord()
{
	RecordBinder b(*this);
	BindColumns(*this, b);
	b.End();
}

// ---- reader and updater ------------------------------------------------------------------------

Kvz_TRRiclassificazioneTesta::Kvz_TRRiclassificazioneTesta(CBaseDocument* pDocument)
	: KeyedReader(Kvz_TRiclassificazioneTesta::GetThisClass(), pDocument)
{
	m_Keys.Add("p1", "Esercizio", m_Esercizio);
	m_Keys.Add("p2", "ModelloRiclassific", m_Modello);
}

// Sets both keys and reads without a lock; the updater's FindRecord is the one that can lock.
TableReader::FindResult Kvz_TRRiclassificazioneTesta::FindRecord(const DataInt& aEsercizio, const DataStr& aModello)
{
	m_Esercizio = aEsercizio;
	m_Modello = aModello;
	return TableReader::FindRecord();
}

Kvz_TRiclassificazioneTesta* Kvz_TRRiclassificazioneTesta::GetRecord() const
{
	return TypedRecord<Kvz_TRiclassificazioneTesta>(
		"m_pRecord->IsKindOf((Kvz_TRiclassificazioneTesta::GetThisClass()))", "Kvz_TRRiclassificazioneTesta::GetRecord",
		kSource);
}

Kvz_TURiclassificazioneTesta::Kvz_TURiclassificazioneTesta(CBaseDocument* pDocument, CMessages* pMessages)
	: KeyedUpdater(Kvz_TRiclassificazioneTesta::GetThisClass(), pDocument, pMessages)
{
	m_Keys.Add("p1", "Esercizio", m_Esercizio);
	m_Keys.Add("p2", "ModelloRiclassific", m_Modello);
}

// The same keys as the reader's, and the base updater locks the row when bLock is set.
TableReader::FindResult Kvz_TURiclassificazioneTesta::FindRecord(const DataInt& aEsercizio, const DataStr& aModello,
																 BOOL bLock)
{
	m_Esercizio = aEsercizio;
	m_Modello = aModello;
	return TableUpdater::FindRecord(bLock, nullptr);
}

Kvz_TRiclassificazioneTesta* Kvz_TURiclassificazioneTesta::GetRecord() const
{
	return TypedRecord<Kvz_TRiclassificazioneTesta>(
		"m_pRecord->IsKindOf((Kvz_TRiclassificazioneTesta::GetThisClass()))", "Kvz_TURiclassificazioneTesta::GetRecord",
		kSource);
}

// ---- hotlink -----------------------------------------------------------------------------------

KVZ_HKLRiclassificazioneTesta::KVZ_HKLRiclassificazioneTesta()
	: HotKeyLink(Kvz_TRiclassificazioneTesta::GetThisClass(), CString(), nullptr),
	  m_SelEsercizio(AfxGetApplicationDate().Year())
{
	EnableAddOnFly(FALSE);
	MustExistData(TRUE);
}

Kvz_TRiclassificazioneTesta* KVZ_HKLRiclassificazioneTesta::GetRecord() const
{
	SqlRecord* p = HotKeyLink::GetRecord();
	ASSERT_RELEASE_TRACE(p && p->IsKindOf((Kvz_TRiclassificazioneTesta::GetThisClass())),
						 "KVZ_HKLRiclassificazioneTesta::GetRecord", kSource);
	return static_cast<Kvz_TRiclassificazioneTesta*>(p);
}

DataObj* KVZ_HKLRiclassificazioneTesta::GetDataObj() const
{
	return &GetRecord()->f_ModelloRiclassific;
}

// Filters by year alone, so every model of the selected year is offered; p2 carries the code
// lookup.
void KVZ_HKLRiclassificazioneTesta::OnDefineQuery(int nSelectionType)
{
	Kvz_TRiclassificazioneTesta* pRec = GetRecord();
	m_pTable->SelectAll();
	m_pTable->AddParam("p1", pRec->f_Esercizio);
	m_pTable->AddFilterColumn(pRec->f_Esercizio);
	DefineCodeLookup(*m_pTable, nSelectionType, "p2", pRec->f_ModelloRiclassific, pRec->f_Descrizione);
}

void KVZ_HKLRiclassificazioneTesta::OnPrepareQuery(DataObj* pDataObj, int nSelectionType)
{
	// A value of the wrong kind is reported but the query still goes on. Only a null value stops
	// it, after the year has been set and before the code parameter is prepared.
	if (!(pDataObj && pDataObj->IsKindOf(DataStr::GetThisClass())))
		ASSERT_RELEASE_FAILED("pDataObj->IsKindOf((DataStr::GetThisClass()))",
							  "KVZ_HKLRiclassificazioneTesta::OnPrepareQuery", kSource);
	// m_SelEsercizio starts at the application date's year, set in the constructor, so a lookup
	// lists that year's models until the year is changed.
	m_pTable->SetParamValue("p1", m_SelEsercizio);
	if (!pDataObj)
		return;
	PrepareCodeLookup(*m_pTable, nSelectionType, "p2", *pDataObj);
}
