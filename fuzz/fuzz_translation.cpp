// Fuzz target for the translation API's answer: the translated text.

#include "fuzz_support.h"

#include "services/translation_service.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = Input::whole(data, size).toByteArray();
    const std::optional<QString> text = TranslationService::_translatedText(body);
    if (text) {
        // Trimmed, as the rows show it.
        check(*text == text->trimmed());
        touch(*text);
    }
    return 0;
}
