#include "dispatcher/shell/CommandLine.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>

#include "protocol/WholeNumber.h"
#include "tui/platform/KeyWait.h"

namespace kordo {

namespace {

// The decimal number at the start of text as the C library reads it (leading blanks and a sign,
// up to the first non-digit, 0 without digits), held within int.
std::int64_t leadingNumber(std::string_view text) {
    return *sork::ParseWholeNumber(text, sork::NumberForm::Leading, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max());
}

bool isOption(const std::string& arg) {
    return arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-');
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::int64_t override = -1;
    bool model = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            line.usage = true;
            line.help = true;
            return line;
        }
        if (arg == "--version") {
            line.version = true;
            return line;
        }
        if (arg == "--serve") {
            line.serve = true;
            continue;
        }
        if (arg == "--model") {
            model = true;
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                line.error = "после --model нужен файл модели";
                return line;
            }
            line.modelFile = args[++i];
            continue;
        }
        if (!isOption(arg)) continue;
        const int letter = std::tolower(static_cast<unsigned char>(arg[1]));
        if (letter == '?' || letter == 'h') {
            line.usage = true;
            return line;
        }
        if (letter == 'c') override = leadingNumber(std::string_view(arg).substr(2)) - 1;
    }
    if (model && !line.serve) {
        line.error = "--model только вместе с --serve";
        return line;
    }
    if (override > 3) {
        if (line.serve) {
            line.error = "порт --serve: /c1 ... /c4";
            return line;
        }
        line.usage = true;
        return line;
    }
    line.channelOverride = override < 0 ? -1 : static_cast<int>(override);
    return line;
}

const std::string& UsageText() {
    static const std::string text =
        "\n\n\n"
        "Использовать: kordo [ /опции ]\n"
        "Опции\t    :\n"
        "\t      cN (коммуник. канал),  N =  1,2,3,4 ;\n"
        "Опции по умолчанию :  /c1 \n";
    return text;
}

const std::string& HelpText() {
    static const std::string text =
        UsageText() +
        "\n"
        "kordo --serve /cN [--model FILE]\n"
        "\tсервер без экрана: отвечает на запросы по каналу N из модели (FILE: строки\n"
        "\t\"канал название значение\", например \"1 Уровень 1234.5\"), каждый обмен\n"
        "\tвыводит в формате sork.rep; кончает работу по SIGTERM или концу ввода.\n"
        "kordo --version\n"
        "\tпрограмма и её версия.\n";
    return text;
}

void ShowUsage() {
    std::fwrite(UsageText().data(), 1, UsageText().size(), stdout);
    std::fflush(stdout);
    tui::WaitForKey(STDIN_FILENO);
}

}  // namespace kordo
