#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeAziendeDoc.h"

#include <new>
#include <set>
#include <string>
#include <utility>

#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversModelli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/KvzDblLunghezze.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "Kvz_CDeAziendeDoc";
const char* const kDsn = "DSN";

// A value as a connect string reads it back: enclosed in quotes when it holds ';', a quote or
// blanks at either end.
CString ValoreConnessione(const CString& strValue)
{
	const std::string& v = strValue.str();
	if (v.empty() || (v.find_first_of(";'\"") == std::string::npos && v.front() != ' ' && v.back() != ' '))
		return strValue;
	CString quoted = strValue;
	quoted.Replace("'", "''");
	return "'" + quoted + "'";
}
}  // namespace

// ---- record buffer -----------------------------------------------------------------------------

Kvz_DBTAziende::Kvz_DBTAziende(CAbstractFormDoc* pDocument)
	: Kvz_DBTCodeList(Kvz_TAziende::GetThisClass(), pDocument, _T("DBTAziende"),
					  {{_T("Azienda"), _TB("Indicare il codice azienda")}}, {_T("Azienda"), _T("Descrizione")})
{
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CDeAziendeDoc, CAbstractFormDoc)
	ON_BN_CLICKED(IDC_AZIENDE_CONNETTI, OnConnetti)
END_MESSAGE_MAP()

BOOL Kvz_CDeAziendeDoc::OnAttachData()
{
	SetFormTitle(AfxLoadSourceString(_TB("Anagrafica aziende"), kSource));
	return Attach(new (std::nothrow) Kvz_DBTAziende(this));
}

// The code and description of a company follow the other registers' rules. A stored company
// whose value breaks one (written before the rules) keeps it: that field goes without its rule
// while the company is shown.
BOOL Kvz_CDeAziendeDoc::OnPrepareAuxData()
{
	Kvz_TAziende* pRec = GetAziende();
	const bool bNuova = GetFormMode() == NEW;
	auto regola = [&](DataObj& campo, const FieldRule& r) {
		campo.SetFieldRule(r);
		if (!bNuova && !CheckFieldRule(campo, CString(), false).IsEmpty())
			campo.SetFieldRule(FieldRule());
	};
	regola(pRec->f_Azienda, {FieldRule::CODE, kKvzLenCodice, true});
	regola(pRec->f_Descrizione, {FieldRule::TEXT, kKvzLenDescrizione, false});
	m_strNonRaggiungibile.Empty();
	return CAbstractFormDoc::OnPrepareAuxData();
}

BOOL Kvz_CDeAziendeDoc::OnOkTransaction()
{
	const Kvz_TAziende* pRec = GetAziende();
	LPCTSTR szMissing = pRec->f_DataSource.IsEmpty() ? _TB("Indicare il nome del database.")
						: pRec->f_Server.IsEmpty()	 ? _TB("Indicare il nome del server.")
						: pRec->f_UserID.IsEmpty()	 ? _TB("Indicare l'user ID del database.")
													 : nullptr;
	if (szMissing)
	{
		AfxMessageBox(AfxLoadSourceString(szMissing, kSource), MB_OK);
		return FALSE;
	}
	// A database the test could not reach is saved only when the user says so (it may be made
	// later); a question nobody answers saves nothing.
	if (m_strNonRaggiungibile.IsEmpty())
		return TRUE;
	if (AfxMessageBox(m_strNonRaggiungibile + " " +
						  AfxLoadSourceString(_TB("Salvare comunque i dati di connessione?"), kSource),
					  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
		return TRUE;
	AfxMessageBox(AfxLoadSourceString(_TB("Azienda non salvata: il database non e' raggiungibile."), kSource), MB_OK);
	return FALSE;
}

BOOL Kvz_CDeAziendeDoc::CanDoDeleteRecord()
{
	const DataStr azienda = GetAziende()->f_Azienda;
	std::set<CString> simboli;
	try
	{
		Kvz_TAnagSimboli rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam(_T("p1"), rec.f_Azienda);
		t.AddFilterColumn(rec.f_Azienda);
		t.SetParamValue(_T("p1"), azienda);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			if (rec.f_UsaAziendaEsterna)
				simboli.insert(CString::Formatted("%s (%s %d)", rec.f_NomeSimbolo.GetString().GetString(),
												  rec.f_ModelloRiclassific.GetString().GetString(),
												  rec.f_Esercizio.GetValue()));
		t.Close();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	// The cost drivers whose targets are models of this company.
	std::set<CString> drivers;
	try
	{
		TKvzDriversModelli rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam(_T("p1"), rec.f_Ditta);
		t.AddFilterColumn(rec.f_Ditta);
		t.SetParamValue(_T("p1"), azienda);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			drivers.insert(CString::Formatted("%s (%d)", rec.f_ModelloDrivers.GetString().GetString(), rec.f_Esercizio.GetValue()));
		t.Close();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	if (simboli.empty() && drivers.empty())
		return TRUE;
	CString lettori;
	if (!simboli.empty())
		lettori = CString::Formatted(AfxLoadSourceString(_TB("i simboli %s"), kSource),
									 Kvz_ElencoUtilizzatori(simboli).GetString());
	if (!drivers.empty())
		lettori += (lettori.IsEmpty() ? "" : " e ") +
				   CString::Formatted(AfxLoadSourceString(_TB("i driver %s, tra le loro destinazioni"), kSource),
									  Kvz_ElencoUtilizzatori(drivers).GetString());
	return Kvz_ConfermaCancellazioneInUso(CString::Formatted(
		AfxLoadSourceString(_TB("Cancellare l'azienda %s? La leggono %s: daranno errore a ogni riclassificazione."),
							kSource),
		azienda.GetString().GetString(), lettori.GetString()));
}

CString Kvz_CDeAziendeDoc::DataSourceOf(const CString& strConnect)
{
	// Pair by pair, so that a key that only ends in DSN (FILEDSN) or a quoted value holding
	// ";DSN=" is not taken for the data source.
	const std::string& s = strConnect.str();
	size_t i = 0;
	while (i < s.size())
	{
		const size_t eq = s.find('=', i);
		const size_t semi = s.find(';', i);
		if (eq == std::string::npos)
			return CString();
		if (semi < eq)  // a part without a value, as ODBC's leading "ODBC;"
		{
			i = semi + 1;
			continue;
		}
		CString key(s.substr(i, eq - i));
		key.Trim();
		size_t v = eq + 1;
		std::string value;
		if (v < s.size() && (s[v] == '\'' || s[v] == '"'))
		{
			// Quoted: ';' belongs to the value, the quote is written twice inside.
			const char q = s[v++];
			for (; v < s.size(); ++v)
			{
				if (s[v] == q && (v + 1 >= s.size() || s[v + 1] != q))
				{
					++v;
					break;
				}
				value += s[v];
				if (s[v] == q)
					++v;
			}
		}
		const size_t next = s.find(';', v);
		if (value.empty())
			value = s.substr(v, next == std::string::npos ? std::string::npos : next - v);
		if (key.CompareNoCase(kDsn) == 0)
			return CString(value);
		if (next == std::string::npos)
			return CString();
		i = next + 1;
	}
	return CString();
}

void Kvz_CDeAziendeDoc::OnConnetti()
{
	if (GetFormMode() != NEW && GetFormMode() != EDIT)
		return;
	Kvz_TAziende* pRec = GetAziende();
	// What the form holds is proposed; the password is not: the record keeps it.
	CString strProposta;
	for (auto [szKey, pValue] : {std::pair{"DSN", &pRec->f_DataSource}, std::pair{"Server", &pRec->f_Server},
								 std::pair{"UID", &pRec->f_UserID}})
		if (!pValue->IsEmpty())
			strProposta += CString::Formatted("%s=%s;", szKey, ValoreConnessione(pValue->GetString()).GetString());
	pRec->f_ConnectionString.Clear();
	pRec->f_DataSource.Clear();
	try
	{
		CString strConnect;
		if (!AfxCompleteConnectString(strProposta, strConnect))
			return;
		SetModifiedFlag(TRUE);
		pRec->f_ConnectionString = strConnect;
		pRec->f_DataSource = DataSourceOf(strConnect);
		UpdateDataView();
	}
	catch (const CException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf(CException::GetThisClass()), "Kvz_CDeAziendeDoc::OnConnetti", kSource);
		// What the test itself says comes first, as the framework shows an exception.
		if (!e.GetMessage().IsEmpty())
			AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
		AfxMessageBox(AfxLoadSourceString(_TB("Connessione al database fallita."), kSource), MB_OK);
		SetActionRefused();
		return;
	}
	ProvaApertura();
}

void Kvz_CDeAziendeDoc::ProvaApertura()
{
	const Kvz_TAziende* pRec = GetAziende();
	COleDbManager* pManager = AfxGetOleDbMng();
	const CString strStringa =
		COleDbManager::BuildConnectionString(pRec->f_Server.GetString(), pRec->f_DataSource.GetString(),
											 pRec->f_UserID.GetString(), pRec->f_Password.GetString(), 30);
	SqlConnection* pConnection = pManager->MakeNewConnection(strStringa);
	if (!pConnection)
	{
		// The manager's reason leaves the password out. What is wrong with a file's name or the
		// file is said in the form's words; the server's own reasons are quoted as it gives them.
		const CString strMotivo = pManager->GetLastError();
		static const std::pair<const char*, const char*> kMotivi[] = {
			{"database file does not exist: ", "il file %s non esiste"},
			{"Initial Catalog must be a plain file name: ",
			 "il nome del database %s contiene una cartella: indicare il solo nome del file"},
			{"database path is not a file: ", "%s non e' un file"},
			{"the file is empty, not a database: ", "il file %s e' vuoto, non e' un database"},
			{"connection string names no Initial Catalog", "manca il nome del database%s"},
		};
		CString strDetto;
		for (const auto& [szPlatform, szDetto] : kMotivi)
			if (const int n = strMotivo.Find(szPlatform); n >= 0 && strDetto.IsEmpty())
				strDetto = CString::Formatted(AfxLoadSourceString(szDetto, kSource),
											  strMotivo.Mid(n + CString(szPlatform).GetLength()).GetString());
		if (strDetto.IsEmpty() && strMotivo.Find("leads out of its folder") >= 0)
			strDetto = AfxLoadSourceString(_TB("il file indicato e' fuori dalla cartella dell'azienda"), kSource);
		if (strDetto.IsEmpty())
			strDetto = CString::Formatted(AfxLoadSourceString(_TB("risposta del server: %s"), kSource),
										  strMotivo.GetString());
		m_strNonRaggiungibile =
			CString::Formatted(AfxLoadSourceString(_TB("Il database %s non è raggiungibile: %s."), kSource),
							   pRec->f_DataSource.GetString().GetString(), strDetto.GetString());
		AfxMessageBox(m_strNonRaggiungibile, MB_OK | MB_ICONWARNING);
		// What was chosen stays, to be saved or corrected: a company's database may be made later.
		return;
	}
	pManager->CloseConnection(pConnection);
	m_strNonRaggiungibile.Empty();
	AfxMessageBox(CString::Formatted(AfxLoadSourceString(_TB("Connessione al database %s riuscita."), kSource),
									 pRec->f_DataSource.GetString().GetString()),
				  MB_OK | MB_ICONINFORMATION);
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_CDeAziendeView::BuildDataControlLinks()
{
	Kvz_TAziende* pRec = static_cast<Kvz_CDeAziendeDoc*>(GetDocument())->GetAziende();
	AddLink(IDC_AZIENDE_CODICE, _T("Codice azienda"), RUNTIME_CLASS(CStrEdit), &pRec->f_Azienda);
	AddLink(IDC_AZIENDE_DESCRIZIONE, _T("Descrizione"), RUNTIME_CLASS(CStrEdit), &pRec->f_Descrizione);
	AddLink(IDC_AZIENDE_DATABASE, _T("Database"), RUNTIME_CLASS(CStrEdit), &pRec->f_DataSource);
	AddLink(IDC_AZIENDE_SERVER, _T("Server"), RUNTIME_CLASS(CStrEdit), &pRec->f_Server);
	AddLink(IDC_AZIENDE_USERID, _T("User ID"), RUNTIME_CLASS(CStrEdit), &pRec->f_UserID);
	AddLink(IDC_AZIENDE_PASSWORD, _T("Password"), RUNTIME_CLASS(CPasswordEdit), &pRec->f_Password);
	AddButton(IDC_AZIENDE_CONNETTI, _T("Connetti"));
}
