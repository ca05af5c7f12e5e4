#pragma once
// `kvz open`: the steps that drive a document's form, in command-line order, and their run.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

class CliInteraction;
class FormDriver;
class KvzHost;

struct FormStep
{
	std::string option;  // "--save", "--set" ...
	std::string value;
};

// Declares the steps on the `open` subcommand; `json` receives the --json flag.
class FormStepOptions
{
public:
	void Add(CLI::App& open, bool& json);
	// The steps given, in command-line order.
	std::vector<FormStep> Collect(const CLI::App& open) const;
	// The rows a grid shows at most: --rows N, all (-1), else a screenful on a terminal and all
	// rows elsewhere.
	int MaxRows() const;
	// The grid columns --show prints (--columns); empty for all.
	const std::vector<std::string>& Columns() const { return m_Columns; }

private:
	std::vector<std::vector<std::string>> m_Values;  // storage CLI11 writes into
	int m_nFlags = 0;
	std::string m_Rows;
	std::vector<std::string> m_Columns;
};

// One step through the driver; FALSE when it was refused (the driver's last error, or `why`).
bool DriveStep(FormDriver& form, const FormStep& step, std::string& why);

// The document's whole namespace from what was typed: the namespace itself, or its last parts
// ("DModelliRiclassific") when one document only ends so; a name that ends no document is returned
// as typed, for the opening to say so. Empty, with why, when several end so.
std::string FullDocumentName(const std::string& typed, std::string& why);

// "BDFormula opens only from ..." for a document that opens only from another; empty for others.
std::string OpensOnlyFrom(const std::string& ns);

// Opens the document and runs the steps; the form is printed at each --show, and with `json`
// after the last step as one JSON document. `verbose`: the documents opened, with their classes,
// on stderr, and the widget classes in --show. Non-zero when the document did not open or a step
// failed.
int RunOpen(KvzHost& host, CliInteraction& ui, const std::string& ns, const std::string& view,
			const std::vector<FormStep>& steps, bool json, int maxRows = -1, const std::vector<std::string>& columns = {},
			bool verbose = false);
// Opens the document, lists its controls, grids, buttons and commands, and closes it.
int RunOpenHelp(KvzHost& host, const std::string& ns, const std::string& view);
