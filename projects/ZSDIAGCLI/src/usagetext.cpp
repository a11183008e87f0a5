#include "usagetext.h"

#include "safec.h"

// The program name shown, whatever name the program was started under.
#define VARDEX_PROGRAM_NAME "vardex"

namespace ZSDIAGCLI_PRIVATE {

std::string versionText() {
    char text[128];
    sprintf_s(text, sizeof(text), "%d.%d.%d.%d %s", 5, 10, 44, 0, "2021-01-20");
    return text;
}

void printBanner(Common::OutputStream &out) {
    const std::string banner = "\nZenta Storage Diagnostics " + versionText() + "\n";
    out.writeText(banner.c_str());
}

void printUsage(Common::OutputStream &out) {
    printBanner(out);
    const char *const text =
        "\n"
        "Usage: " VARDEX_PROGRAM_NAME
        " [ -kvr | -ssd | -val | -logs ] [ command-specific options ]\n"
        "\n"
        "-kvr  : KVR Report Generation\n"
        "\n"
        "   Generate a complete report and save to zipfile: reportFileName.\n"
        "\n"
        "      " VARDEX_PROGRAM_NAME
        " -kvr -f reportFileName [ -v ] [ -slot < controller slot number > ]\n"
        "         -v    : Verbose output.\n"
        "         -slot : Report for the controller at this slot.\n"
        "\n"
        "   Generate a standard text report and save to file: textReportFileName.\n"
        "\n"
        "      " VARDEX_PROGRAM_NAME " -kvr -txt [ -f textReportFileName ] [ -v ]\n"
        "         -f textReportFileName : Save output to textReportFileName.\n"
        "         -v : Verbose output.\n"
        "\n"
        "-ssd  : Zenta SSD Wear Gauge Report Generation\n"
        "\n"
        "   Generate a complete report and save to zipfile: reportFileName.\n"
        "\n"
        "      " VARDEX_PROGRAM_NAME
        " -ssd -f reportFileName [ -v ] [ -slot < controller slot number > ]\n"
        "         -v : Verbose output.\n"
        "         -slot : Report for the controller at this slot.\n"
        "\n"
        "   Generate a standard text report and save to file: textReportFileName.\n"
        "\n"
        "      " VARDEX_PROGRAM_NAME " -ssd -txt [ -f textReportFileName ] [ -v ]\n"
        "         -f textReportFileName : Save output to textReportFileName.\n"
        "         -v : Verbose output.\n"
        "\n"
        "-val  : KVR and Zenta SSD Wear Gauge Report Validation\n"
        "\n"
        "      " VARDEX_PROGRAM_NAME " -val -f reportFileName [ -v ]\n"
        "         -v : Output validation results.\n"
        "\n"
        "      Command return codes:\n"
        "         0: Report File is Valid.\n"
        "         1: Report File cannot be validated: Checksum file is corrupt.\n"
        "         2: Report File cannot be validated: The report file is not a ZIP archive.\n"
        "         3: Report File is Invalid: The archive is incomplete, or one of the files\n"
        "            failed the validation tests.\n"
        "         4: Report File cannot be validated: Checksum file not found.\n"
        "\n"
        "-logs : Capturing Serial/Basecode Logs\n"
        "\n"
        "      " VARDEX_PROGRAM_NAME " -logs -f logFileName [ -slot < controller slot number > ]\n"
        "         -slot : capture for a single controller designated by slot\n"
        "\n";
    out.writeText(text);
}

} // namespace ZSDIAGCLI_PRIVATE

#undef VARDEX_PROGRAM_NAME
