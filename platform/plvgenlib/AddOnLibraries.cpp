/*
 * Loads shared libraries as add-ons, registers what they add to the application, and unloads them
 * last-loaded first. Load opens each library with dlopen and runs its own PlvLibraryMain if it has
 * one. It then takes the namespace the library registered under and gets its add-on interface from
 * _VandrelAddOn_. RegisterAll runs each interface's registration steps once and then finishes a
 * schema check for all of them. Every loader adds itself to a process-wide list under a mutex,
 * which AfxAttachClientDocs and AfxFindExportedFunction walk. Problems are gathered as "name:
 * reason" texts.
 */
#include "platform/plvgenlib/AddOnLibraries.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <set>

#include "platform/plvgenlib/CBaseApp.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvoledb/SchemaCheck.h"
#include "platform/plvoledb/SqlConnection.h"

namespace {

using EntryFn = BOOL (*)(HMODULE, DWORD);
using AddOnFn = AddOnInterfaceObj* (*)();

std::mutex g_LoadersMutex;
std::vector<CAddOnLibraries*>& Loaders()
{
	// Allocated and never deleted, so the list stays usable by loaders destroyed at exit.
	static auto* loaders = new std::vector<CAddOnLibraries*>;
	return *loaders;
}

// Goes from a dlopen handle through its link map to the module of the library's dynamic section;
// returns null when dlinfo fails.
HMODULE ModuleOf(void* hHandle)
{
	link_map* lm = nullptr;
	if (dlinfo(hHandle, RTLD_DI_LINKMAP, &lm) != 0 || !lm)
		return nullptr;
	return AfxGetModuleOf(lm->l_ld);
}

// dlsym also searches the library's dependencies: only a symbol of the library itself counts.
void* OwnSymbol(void* hHandle, HMODULE hModule, const char* name)
{
	void* sym = dlsym(hHandle, name);
	return sym && AfxGetModuleOf(sym) == hModule ? sym : nullptr;
}

CString DlError()
{
	const char* e = dlerror();
	// dlerror clears its message once read, so this is called once per failure.
	return e ? CString(e) : CString("unknown error");
}

}  // namespace

CAddOnLibraries::CAddOnLibraries()
{
	std::lock_guard lock(g_LoadersMutex);
	Loaders().push_back(this);
}

CAddOnLibraries::~CAddOnLibraries()
{
	Unload();
	std::lock_guard lock(g_LoadersMutex);
	// Takes every entry for this loader off the list, under the lock.
	std::erase(Loaders(), this);
}

void CAddOnLibraries::Report(const CString& name, const CString& what)
{
	m_Errors.push_back(name + ": " + what);
}

void CAddOnLibraries::Report(const Library& lib, const CString& what)
{
	Report(lib.info.name, what);
}

const CAddOnLibraries::Library* CAddOnLibraries::Find(const CString& name) const
{
	// Names compare without regard to case, so "Foo" and "FOO" are the same library.
	for (auto& lib : m_Libraries)
		if (lib->info.name.CompareNoCase(name) == 0)
			return lib.get();
	return nullptr;
}

BOOL CAddOnLibraries::Load(const AddOnLibraryInfo& info)
{
	if (Find(info.name))
	{
		Report(info.name, "the library is already loaded");
		return FALSE;
	}
	auto lib = std::make_unique<Library>();
	lib->info = info;
	// The host's namespace for now; the library's own namespace replaces it below if one is found.
	lib->ns = info.ns;
	// Global: the libraries loaded later bind to this one's runtime classes, not to copies of their own.
	lib->hHandle = dlopen(info.path.GetString(), RTLD_NOW | RTLD_GLOBAL);
	if (!lib->hHandle)
	{
		Report(info.name, "the library cannot be loaded: " + DlError());
		return FALSE;
	}
	lib->hModule = ModuleOf(lib->hHandle);
	lib->pfnEntry = reinterpret_cast<EntryFn>(OwnSymbol(lib->hHandle, lib->hModule, "PlvLibraryMain"));
	if (lib->pfnEntry)
	{
		BOOL ok = FALSE;
		// The default reason gets the exception's text added when one is thrown; a plain FALSE
		// return keeps only the default.
		CString why = "its initialisation failed";
		try
		{
			ok = lib->pfnEntry(lib->hModule, DLL_PROCESS_ATTACH);
		}
		catch (const std::exception& e)
		{
			why += CString(": ") + e.what();
		}
		if (!ok)
		{
			Report(info.name, why);
			// A library whose initialisation failed is closed and not kept, so it is not listed.
			dlclose(lib->hHandle);
			return FALSE;
		}
	}
	// The namespace the library registered itself under wins over the host's.
	if (auto* pManager = dynamic_cast<CPlvCommandManager*>(AfxGetPlvCmdManager()))
		if (CPLVNamespace ns = pManager->GetLibraryNamespace(lib->hModule); ns.IsValid())
			lib->ns = ns;

	BOOL result = TRUE;
	// Without this symbol the library stays loaded with no interface, so RegisterAll and
	// AttachClientDocs skip it and Load returns TRUE.
	if (auto pfnAddOn = reinterpret_cast<AddOnFn>(OwnSymbol(lib->hHandle, lib->hModule, "_VandrelAddOn_")))
	{
		lib->pAddOn.reset(pfnAddOn());
		if (!lib->pAddOn)
		{
			// The library is still kept, so Unload will detach and close it, but the failure is
			// reported and Load returns FALSE.
			Report(info.name, "the library gave no add-on interface");
			result = FALSE;
		}
	}
	m_Libraries.push_back(std::move(lib));
	return result;
}

bool CAddOnLibraries::Register(Library& lib, UINT nID, SqlConnection* pConnection)
{
	// Precondition: the library has an add-on interface, and RegisterAll calls this only for such
	// libraries.
	AddOnInterfaceObj& aoi = *lib.pAddOn;
	const CPLVNamespace& ns = lib.ns;
	bool ok = true;
	// Snapshots taken before registering, so what this library adds can be told apart from what
	// was already there.
	const auto declaredBefore = AfxGetDeclaredFunctions();
	const auto templateErrorsBefore = AfxGetBaseApp()->GetRegistrationErrors().size();
	try
	{
		if (!aoi.AOI_InitDLL())
		{
			Report(lib, "its initialisation for the application failed");
			// This early return skips the template-error and declared-function bookkeeping below.
			return false;
		}
		aoi.AOI_SetAddOnMod(ns);
		aoi.AOI_BeginRegistration();
		aoi.AOI_RegisterGlobalObjects();
		// Tables are registered only when a connection is given; the steps after this run even if
		// it fails.
		if (pConnection && !aoi.AOI_RegisterTables(pConnection, CString(), &ns))
		{
			Report(lib, "registering its tables failed");
			ok = false;
		}
		aoi.AOI_AddOnNewColumns();
		aoi.AOI_RegisterHotLinks(ns);
		aoi.AOI_RegisterTemplates(nID, &ns);
		aoi.AOI_RegisterFunctions(&ns);
		aoi.AOI_RegisterParsedControls();
		aoi.AOI_RegisterFormatters();
		aoi.AOI_RegisterOSLObjects();
		aoi.AOI_EndRegistration();
		// The release is recorded only for a valid connection and a positive number.
		if (int release = aoi.AOI_DatabaseRelease(); pConnection && pConnection->IsValid() && release > 0)
			pConnection->SetDatabaseRelease(lib.info.name, release);
	}
	catch (const std::exception& e)
	{
		Report(lib, CString("its registration failed: ") + e.what());
		ok = false;
	}

	const auto templateErrors = AfxGetBaseApp()->GetRegistrationErrors();
	// Only errors added since the snapshot belong to this library: with 2 before and 3 after, only
	// index 2 is reported.
	for (size_t i = templateErrorsBefore; i < templateErrors.size(); ++i)
	{
		const auto& e = templateErrors[i];
		Report(lib, CString::Formatted("the template %s (view \"%s\") was not registered: %s", e.nsDocument.GetString(),
									   e.viewName.GetString(), e.reason.GetString()));
		ok = false;
	}
	// Functions declared during registration are remembered, so Unload can remove them.
	const std::set<const FunctionDataInterface*> before(declaredBefore.begin(), declaredBefore.end());
	for (const FunctionDataInterface* p : AfxGetDeclaredFunctions())
		if (!before.count(p))
			lib.declared.push_back(p);
	return ok;
}

BOOL CAddOnLibraries::RegisterAll(SqlConnection* pConnection)
{
	BOOL all = TRUE;
	UINT nID = 0;
	SqlSchemaCheck check(pConnection);
	for (auto& lib : m_Libraries)
	{
		// nID counts every library in load order, skipped ones included, so the third library
		// loaded gets 3.
		++nID;
		if (!lib->pAddOn || lib->registered)
			continue;
		// Marked before registering, so a library whose registration failed is not tried again on
		// a later call.
		lib->registered = true;
		check.SetPart(lib->info.name);
		if (!Register(*lib, nID, pConnection))
			all = FALSE;
	}
	// The tables are made, when they need to be, once every library has registered.
	for (const CString& name : check.Finish())
	{
		Report(name, "registering its tables failed");
		all = FALSE;
	}
	return all;
}

void CAddOnLibraries::Unload()
{
	// With nothing loaded, no documents are closed.
	if (m_Libraries.empty())
		return;
	// Their documents run the libraries' code.
	if (auto* pManager = dynamic_cast<CPlvCommandManager*>(AfxGetPlvCmdManager()))
		pManager->CloseAllDocuments();
	while (!m_Libraries.empty())
	{
		// The last library loaded goes first, reversing the load order.
		std::unique_ptr<Library> lib = std::move(m_Libraries.back());
		m_Libraries.pop_back();
		if (lib->pAddOn)
			AfxGetBaseApp()->RemoveTemplates(lib->pAddOn.get());
		for (const FunctionDataInterface* p : lib->declared)
			AfxRemoveDeclaredFunction(p);
		// The interface is destroyed before the detach call and dlclose, while the library's code
		// is still mapped.
		lib->pAddOn.reset();
		try
		{
			if (lib->pfnEntry)
				lib->pfnEntry(lib->hModule, DLL_PROCESS_DETACH);
		}
		catch (const std::exception& e)
		{
			Report(*lib, CString("its unload failed: ") + e.what());
		}
		// Reached even when the detach call threw, since that exception is caught above.
		dlclose(lib->hHandle);
	}
}

void CAddOnLibraries::AttachClientDocs(CBaseDocument* pDocument, CClientDocArray* pClientDocs)
{
	for (auto& lib : m_Libraries)
		if (lib->pAddOn)
		{
			// Both hooks run for each library that has an interface, in load order.
			lib->pAddOn->AOI_AttachClientDocs(pDocument, pClientDocs, lib->ns);
			lib->pAddOn->AOI_AttachFamilyClientDocs(pDocument, pClientDocs, lib->ns);
		}
}

void AfxAttachClientDocs(CBaseDocument* pDocument, CClientDocArray* pClientDocs)
{
	std::vector<CAddOnLibraries*> loaders;
	{
		std::lock_guard lock(g_LoadersMutex);
		// A copy is taken, so the loop below runs outside the lock.
		loaders = Loaders();
	}
	// Not under the lock: a client document may open documents of its own.
	for (CAddOnLibraries* p : loaders)
		p->AttachClientDocs(pDocument, pClientDocs);
}

namespace {
std::mutex g_HostExportsMutex;
std::map<CString, void*>& HostExports()
{
	static auto* exports = new std::map<CString, void*>;
	return *exports;
}
}  // namespace

void* AfxFindExportedFunction(const CString& name)
{
	// Returns null for an empty name without searching.
	if (name.IsEmpty())
		return nullptr;
	{
		std::lock_guard lock(g_LoadersMutex);
		// Searches libraries first, in the order their loaders and libraries were added. The
		// host's map is consulted only when no library exports the name itself.
		for (CAddOnLibraries* p : Loaders())
			for (auto& lib : p->GetLibraries())
				if (void* sym = OwnSymbol(lib->hHandle, lib->hModule, name.GetString()))
					return sym;
	}
	std::lock_guard lock(g_HostExportsMutex);
	auto it = HostExports().find(name);
	return it == HostExports().end() ? nullptr : it->second;
}

void AfxRegisterExportedFunction(const CString& name, void* pfn)
{
	std::lock_guard lock(g_HostExportsMutex);
	// A null pointer removes the name instead of storing it.
	if (pfn)
		HostExports()[name] = pfn;
	else
		HostExports().erase(name);
}
