// A per-centre model's save as the demo job makes it (its rows' formula editor, four symbols, one
// of them a list over the centre's accounts), as a `kvz` process, when it is the 10th model of the
// year and when it is the 500th, each beside its floor: the same rows deleted and added (every row
// the save changed in every table, found by comparing the company before and after it) by
// statements prepared once, in one transaction, committed. The company is the one the demo job
// leaves (SQLite): `KVZ_BENCH_DB` names one already made (`DEMO_SCALE=25 tools/demo-job ...`),
// else the job is run here at `KVZ_BENCH_SCALE` (default 25: 250 centres and 300 jobs, 501
// models). For the 500th, the models of the last two centres are deleted and the last is saved
// again; for the 10th, every model but CE, CDCCOM (which the centre's symbols read) and seven
// other centres' is deleted first, and the same last centre's model is saved. Each save runs on a fresh copy; the medians of the repetitions, their
// ratios, the saves' CPU times and the load average are printed; with KVZ_BENCH_CALLGRIND set,
// each save runs once more under callgrind and its instructions are printed too (the profiles are
// kept when it names a folder).
//   build-release/bin/kvz_bench_modelsave [--benchmark_repetitions=N]     (default 5)
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchRun.h"

namespace fs = std::filesystem;

namespace {
using kvzbench::Carico;
using kvzbench::Mediana;
std::string g_Kvz;
fs::path g_Cartella;
int g_Anno = 0;
std::vector<std::string> g_Centri;

bool Esegui(const std::vector<std::string>& argv, const fs::path& log, double* pCpu = nullptr)
{
	return kvzbench::RunProgram(argv, log.string(), pCpu);
}

std::vector<std::string> Kvz(const fs::path& db)
{
	return {g_Kvz, "--db", db.string(), "--date", "31/12/" + std::to_string(g_Anno)};
}

// The model of a centre as the demo job's step 14 enters it.
std::vector<std::string> SalvaModelloCentro(const fs::path& db, const std::string& c)
{
	const std::string righe = "Righe riclassificazioni";
	std::vector<std::string> a = Kvz(db);
	a.insert(a.end(), {"open", "KvzNet.KvzMod.KvzDocuments.DModelliRiclassific", "--new",
					   "--set=TipoModello=Per centro di costo", "--set", "ModelloRiclassific=" + c, "--set", "Priorita=1"});
	int n = 0;
	auto riga = [&](const char* codice, const char* descrizione) {
		++n;
		a.insert(a.end(), {"--add-row", righe, "--cell=" + righe + ":" + std::to_string(n) + ":Codice=" + codice,
						   "--cell=" + righe + ":" + std::to_string(n) + ":Descrizione=" + descrizione});
	};
	auto editor = [&](const char* pulsante) {
		a.insert(a.end(), {"--dblclick", righe + ":" + std::to_string(n) + ":Formula", "--press", pulsante, "--press",
						   "Definisci nuovo simbolo"});
	};
	riga("QA", "Addetti del centro");
	a.push_back("--cell=" + righe + ":" + std::to_string(n) + ":Formula=_ADDETTI");
	riga("MD", "Margine diretto (ricavi e costi esterni del centro)");
	editor("Piano base");
	a.insert(a.end(), {"--set", "PB_SYMB_NOME_SIMBOLO=DIRETTO", "--press", "PB_SYMB_SEL_SALDO",
					   "--set=PB_SYMB_OPE_CONTO=Elenco conti", "--set", "PB_SYMB_CDC_COMM=Si", "--set", "PB_SYMB_CENTRI=Si",
					   "--set", "PB_SYMB_CDC_COMM_DA=" + c, "--set", "PB_SYMB_CDC_COMM_A=" + c, "--press",
					   "Estrai Cdc/Commesse", "--cell", "Commesse/Centri di costo1:1:S=Si", "--press", "OK",
					   "--set=Formula :=-_DIRETTO/", "--press", "Extracontabili", "--press", "Definisci nuovo simbolo",
					   "--set", "EX_SYMB_NOME_SIMBOLO=ADDC", "--set", "EX_SYMB_CODICE_DA=ADD_" + c, "--set",
					   "EX_SYMB_CODICE_A=ADD_" + c, "--press", "OK", "--set=Formula :=-_DIRETTO/_ADDC*", "--press",
					   "Definisci nuovo simbolo", "--set", "EX_SYMB_NOME_SIMBOLO=ADDETTI", "--set",
					   "EX_SYMB_CODICE_DA=ADDETTI", "--set", "EX_SYMB_CODICE_A=ADDETTI", "--press", "OK", "--press", "OK"});
	riga("PE", "Costi del personale (quota per addetti)");
	editor("Piano base");
	a.insert(a.end(), {"--set", "PB_SYMB_NOME_SIMBOLO=PERSONALE", "--press", "PB_SYMB_SEL_SALDO",
					   "--set=PB_SYMB_OPE_CONTO==", "--set", "PB_SYMB_CONTO_DA=23", "--press", "OK",
					   "--set=Formula :=_PERSONALE", "--press", "OK"});
	riga("AC", "Altri costi e ricavi comuni (quota per addetti)");
	editor("Risultato");
	a.insert(a.end(), {"--set", "OUTRCL_NOME_SIMBOLO=ALTRI", "--set", "OUTRCL_SYMB_MODELLO=CDCCOM", "--set",
					   "OUTRCL_SYMB_CODICE=ALT", "--set", "OUTRCL_SYMB_CODICE_A=ALT", "--press", "OK", "--press", "OK"});
	riga("MOL", "EBITDA del centro");
	a.push_back("--cell=" + righe + ":" + std::to_string(n) + ":Formula=(_RMD-_RPE+_RAC)/_ADDC*_ADDETTI");
	a.insert(a.end(), {"--set", "FormulaCalcParametrico=_ADDC/_ADDETTI", "--add-row", "Codici di raggruppamento",
					   "--cell=Codici di raggruppamento:1:Raggruppamento=CDC", "--save"});
	return a;
}

// ---- the company read and changed through SQLite itself ------------------------------------------

struct Db
{
	sqlite3* p = nullptr;
	explicit Db(const fs::path& file) { sqlite3_open(file.c_str(), &p); }
	~Db() { sqlite3_close(p); }
	Db(const Db&) = delete;
	Db& operator=(const Db&) = delete;
	std::vector<std::vector<std::string>> Righe(const std::string& sql) const
	{
		std::vector<std::vector<std::string>> out;
		sqlite3_stmt* st = nullptr;
		if (sqlite3_prepare_v2(p, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
			return out;
		while (sqlite3_step(st) == SQLITE_ROW)
		{
			std::vector<std::string> r;
			for (int i = 0; i < sqlite3_column_count(st); ++i)
			{
				const unsigned char* t = sqlite3_column_text(st, i);
				r.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
			}
			out.push_back(std::move(r));
		}
		sqlite3_finalize(st);
		return out;
	}
};

// What a save changed in one table: the rows it took away and those it added, whole.
struct Cambio
{
	std::string tabella;
	std::vector<std::string> colonne;
	std::vector<std::vector<sqlite3_value*>> tolte, aggiunte;
};
std::map<std::string, std::vector<Cambio>> g_Cambi;  // by case

void Libera(std::vector<Cambio>& cambi)
{
	for (Cambio& c : cambi)
		for (auto* righe : {&c.tolte, &c.aggiunte})
			for (auto& r : *righe)
				for (sqlite3_value* v : r)
					sqlite3_value_free(v);
	cambi.clear();
}

// The rows a save changed, table by table, found by their row ids (the copy it ran on keeps them):
// a row updated in place is taken away and added again.
std::vector<Cambio> Confronta(const fs::path& prima, const fs::path& dopo)
{
	std::vector<Cambio> cambi;
	Db db(dopo);
	sqlite3_exec(db.p, ("ATTACH '" + prima.string() + "' AS prima").c_str(), nullptr, nullptr, nullptr);
	for (const auto& t : db.Righe("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
	{
		Cambio c{t[0], {}, {}, {}};
		std::string uguali;
		for (const auto& col : db.Righe("SELECT name FROM pragma_table_info('" + t[0] + "')"))
		{
			c.colonne.push_back(col[0]);
			uguali += " AND a.\"" + col[0] + "\" IS b.\"" + col[0] + "\"";
		}
		const std::string q = "\"" + t[0] + "\"";
		auto nonIn = [&](const std::string& da, const std::string& in) {
			return " FROM " + da + "." + q + " b WHERE NOT EXISTS (SELECT 1 FROM " + in + "." + q +
				   " a WHERE a.rowid = b.rowid" + uguali + ")";
		};
		for (auto [righe, sql] : {std::pair{&c.tolte, "SELECT b.rowid" + nonIn("prima", "main")},
								  std::pair{&c.aggiunte, "SELECT b.*" + nonIn("main", "prima")}})
		{
			sqlite3_stmt* st = nullptr;
			if (sqlite3_prepare_v2(db.p, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
				continue;
			while (sqlite3_step(st) == SQLITE_ROW)
			{
				std::vector<sqlite3_value*> r;
				for (int i = 0; i < sqlite3_column_count(st); ++i)
					r.push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
				righe->push_back(std::move(r));
			}
			sqlite3_finalize(st);
		}
		if (!c.tolte.empty() || !c.aggiunte.empty())
			cambi.push_back(std::move(c));
	}
	return cambi;
}

// The floor: the save's changes made again on a copy of the company before it, by statements
// prepared once per table, in one transaction.
bool Rifai(const fs::path& file, const std::vector<Cambio>& cambi)
{
	Db db(file);
	bool ok = sqlite3_exec(db.p, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
	for (const Cambio& c : cambi)
	{
		const std::string del = "DELETE FROM \"" + c.tabella + "\" WHERE rowid = ?";
		std::string valori;
		for (size_t i = 0; i < c.colonne.size(); ++i)
			valori += i ? ", ?" : "?";
		const std::string ins = "INSERT INTO \"" + c.tabella + "\" VALUES (" + valori + ")";
		for (auto [sql, righe] : {std::pair{&del, &c.tolte}, std::pair{&ins, &c.aggiunte}})
		{
			if (righe->empty())
				continue;
			sqlite3_stmt* st = nullptr;
			ok = ok && sqlite3_prepare_v2(db.p, sql->c_str(), -1, &st, nullptr) == SQLITE_OK;
			for (const auto& r : *righe)
			{
				for (size_t i = 0; ok && i < r.size(); ++i)
					sqlite3_bind_value(st, static_cast<int>(i + 1), r[i]);
				ok = ok && sqlite3_step(st) == SQLITE_DONE;
				sqlite3_reset(st);
			}
			sqlite3_finalize(st);
		}
	}
	return sqlite3_exec(db.p, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

// ---- the two companies ---------------------------------------------------------------------------

std::vector<std::string> Modelli(const fs::path& db)
{
	std::vector<std::string> m;
	for (const auto& r : Db(db).Righe("SELECT ModelloRiclassific FROM Kvz_RiclassificazioneTesta WHERE Esercizio = " +
									   std::to_string(g_Anno) + " ORDER BY ModelloRiclassific"))
		m.push_back(r[0]);
	return m;
}

// The models deleted through the model document, one process for all of them.
bool Cancella(const fs::path& db, const std::vector<std::string>& modelli)
{
	std::vector<std::string> a = Kvz(db);
	a.insert(a.end(), {"--yes", "open", "KvzNet.KvzMod.KvzDocuments.DModelliRiclassific"});
	for (const std::string& m : modelli)
		a.insert(a.end(), {"--find", "--set", "ModelloRiclassific=" + m, "--save", "--delete"});
	return Esegui(a, g_Cartella / "preparazione.log");
}

// A company of the case ready for the save of the centre's model: the year's models before it.
struct Caso
{
	fs::path db;
	std::string centro;
	size_t modelli = 0;  // the year's models before the save
	std::vector<double> cpu;  // the save's CPU seconds, each repetition
};
std::map<std::string, Caso> g_Casi;

void Misura(benchmark::State& state, const std::string& nome, bool bPavimento)
{
	Caso& caso = g_Casi[nome];
	const fs::path copia = g_Cartella / ("copia-" + nome + ".db");
	for (auto _ : state)
	{
		fs::copy_file(caso.db, copia, fs::copy_options::overwrite_existing);
		const auto t0 = std::chrono::steady_clock::now();
		double cpu = 0;
		const bool ok = bPavimento ? Rifai(copia, g_Cambi[nome])
								   : Esegui(SalvaModelloCentro(copia, caso.centro), g_Cartella / "salvataggi.log", &cpu);
		if (!bPavimento)
			caso.cpu.push_back(cpu);
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		if (!ok)
		{
			state.SkipWithError(bPavimento ? "the floor failed" : "the save failed (see salvataggi.log)");
			return;
		}
	}
}

void BM_Salva10(benchmark::State& s) { Misura(s, "10", false); }
void BM_Pavimento10(benchmark::State& s) { Misura(s, "10", true); }
void BM_Salva500(benchmark::State& s) { Misura(s, "500", false); }
void BM_Pavimento500(benchmark::State& s) { Misura(s, "500", true); }
// The floors after the saves whose changes they make again.
BENCHMARK(BM_Salva10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Salva500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Pavimento10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Pavimento500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
	std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5")};
	args.insert(args.end(), argv + 1, argv + argc);
	int nArgs = static_cast<int>(args.size());
	args.push_back(nullptr);
	argv = args.data();
	argc = nArgs;
	std::unique_ptr<SqlConnection> pNessuna;
	kvzbench::Esecuzione run(argc, argv, "modelsave", pNessuna);
	if (!run)
		return 1;
	g_Cartella = run.Cartella();
	g_Kvz = (fs::canonical("/proc/self/exe").parent_path() / "kvz").string();
	setenv("KVZ_SETTINGS_DIR", (g_Cartella / "settings").c_str(), 1);
	fs::path azienda;
	if (const char* db = std::getenv("KVZ_BENCH_DB"); db && *db)
		azienda = db;
	else
	{
		const char* scala = std::getenv("KVZ_BENCH_SCALE");
		setenv("DEMO_SCALE", scala && *scala ? scala : "25", 1);
		azienda = g_Cartella / "demo.db";
		std::printf("the demo job at scale %s ...\n", std::getenv("DEMO_SCALE"));
		std::fflush(stdout);
		if (!Esegui({"/usr/bin/env", "bash", KVZ_SOURCE_DIR "/tools/demo-job", g_Kvz, azienda.string(), "2026",
					 (g_Cartella / "job").string()},
					g_Cartella / "job.log"))
		{
			std::fprintf(stderr, "the demo job failed (its log: %s)\n", (g_Cartella / "job.log").c_str());
			return 1;
		}
	}
	{
		const auto anni = Db(azienda).Righe("SELECT MAX(Esercizio) FROM Kvz_RiclassificazioneTesta");
		g_Anno = anni.empty() || anni[0][0].empty() ? 0 : std::atoi(anni[0][0].c_str());
		for (const auto& r : Db(azienda).Righe("SELECT CostCenter FROM Erp_CostCenters ORDER BY CostCenter"))
			g_Centri.push_back(r[0]);
	}
	const std::vector<std::string> tutti = Modelli(azienda);
	if (g_Anno == 0 || g_Centri.size() < 9 || tutti.size() < 500)
	{
		std::fprintf(stderr, "the company has %zu models in the year, 500 are needed (a demo job at scale 25)\n",
					 tutti.size());
		return 1;
	}
	// The 500th: the last two centres' models deleted, the last saved again.
	Caso& c500 = g_Casi["500"];
	c500.db = g_Cartella / "500.db";
	c500.centro = g_Centri.back();
	fs::copy_file(azienda, c500.db);
	// The 10th: CE, CDCCOM and seven centres' models kept, the same last centre's saved again.
	Caso& c10 = g_Casi["10"];
	c10.db = g_Cartella / "10.db";
	c10.centro = g_Centri.back();
	fs::copy_file(azienda, c10.db);
	std::vector<std::string> via10;
	for (const std::string& m : tutti)
		if (m != "CE" && m != "CDCCOM" && std::find(g_Centri.begin(), g_Centri.begin() + 7, m) == g_Centri.begin() + 7)
			via10.push_back(m);
	// Models others read go after their readers: the year's models in reverse order.
	std::reverse(via10.begin(), via10.end());
	const std::vector<std::string> via500 = {g_Centri.back(), g_Centri[g_Centri.size() - 2]};
	if (!Cancella(c500.db, via500) || !Cancella(c10.db, via10))
	{
		std::fprintf(stderr, "the models could not be deleted (see %s)\n", (g_Cartella / "preparazione.log").c_str());
		return 1;
	}
	c500.modelli = Modelli(c500.db).size();
	c10.modelli = Modelli(c10.db).size();
	std::printf("Year %d: the centre %s's model saved as model %zu of the year, the centre %s's as model %zu\n",
				g_Anno, c10.centro.c_str(), c10.modelli + 1, c500.centro.c_str(), c500.modelli + 1);
	// Each save once, for the rows it changes: what its floor changes.
	for (auto& [nome, caso] : g_Casi)
	{
		const fs::path copia = g_Cartella / ("copia-" + nome + ".db");
		fs::copy_file(caso.db, copia, fs::copy_options::overwrite_existing);
		if (!Esegui(SalvaModelloCentro(copia, caso.centro), g_Cartella / "salvataggi.log"))
		{
			std::fprintf(stderr, "the save failed (see %s)\n", (g_Cartella / "salvataggi.log").c_str());
			return 1;
		}
		g_Cambi[nome] = Confronta(caso.db, copia);
		size_t tolte = 0, aggiunte = 0;
		for (const Cambio& c : g_Cambi[nome])
		{
			tolte += c.tolte.size();
			aggiunte += c.aggiunte.size();
		}
		std::printf("model %zu: the save takes away %zu rows and adds %zu, in %zu tables\n", caso.modelli + 1, tolte,
					aggiunte, g_Cambi[nome].size());
		// Instructions, where the wall time of a shared machine says little.
		if (const char* cg = std::getenv("KVZ_BENCH_CALLGRIND"); cg && *cg)
		{
			fs::copy_file(caso.db, copia, fs::copy_options::overwrite_existing);
			// A folder named keeps the profiles.
			const fs::path profili = fs::is_directory(cg) ? fs::path(cg) : g_Cartella;
			std::vector<std::string> a = {"/usr/bin/env", "valgrind", "--tool=callgrind",
										  "--callgrind-out-file=" + (profili / ("callgrind-" + nome + ".out")).string()};
			const std::vector<std::string> salva = SalvaModelloCentro(copia, caso.centro);
			a.insert(a.end(), salva.begin(), salva.end());
			const fs::path log = g_Cartella / ("callgrind-" + nome + ".log");
			Esegui(a, log);
			std::ifstream f(log);
			for (std::string riga; std::getline(f, riga);)
				if (riga.find("Collected :") != std::string::npos)
					std::printf("model %zu: the save's process, instructions:%s\n", caso.modelli + 1,
								riga.substr(riga.find(':') + 1).c_str());
		}
	}

	kvzbench::TempiReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	auto s10 = reporter.Secondi("BM_Salva10"), s500 = reporter.Secondi("BM_Salva500");
	auto p10 = reporter.Secondi("BM_Pavimento10"), p500 = reporter.Secondi("BM_Pavimento500");
	if (s10 && s500 && p10 && p500)
	{
		std::printf("medians: model %zu: save %.3f s, floor %.3f s (%.1fx); model %zu: save %.3f s, floor %.3f s (%.1fx)\n",
					c10.modelli + 1, *s10, *p10, *s10 / *p10, c500.modelli + 1, *s500, *p500, *s500 / *p500);
		std::printf("model %zu / model %zu: save %.2fx, floor %.2fx; load average %s\n", c500.modelli + 1,
					c10.modelli + 1, *s500 / *s10, *p500 / *p10, Carico().c_str());
		const double cpu10 = Mediana(c10.cpu), cpu500 = Mediana(c500.cpu);
		std::printf("the save's CPU time (user and system), medians: model %zu %.3f s, model %zu %.3f s: %.2fx\n",
					c10.modelli + 1, cpu10, c500.modelli + 1, cpu500, cpu500 / cpu10);
	}
	for (auto& [nome, cambi] : g_Cambi)
		Libera(cambi);
	return 0;
}
