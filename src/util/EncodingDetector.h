#pragma once

#include <cstddef>
#include <optional>

#include "util/Cp932Tokens.h"
#include "util/TextEncoding.h"
#include "util/Utf8Validator.h"

// Decides, for one text fed in pieces, which of the allowed encodings it is
// read in, in this order:
//  1. UTF-16 when it starts with a byte order mark (FF FE or FE FF);
//  2. ISO-2022-JP when it is 7-bit and designates a set of its own
//     (ESC $ @, ESC $ B, ESC $ ( D, ESC ( J or ESC ( I);
//  3. UTF-8 when it is valid UTF-8, a last character cut off allowed;
//  4. of EUC-JP and code page 932: EUC-JP when it is valid EUC-JP (a last
//     character cut off allowed) and either code page 932 finds faulty bytes
//     in it or its characters look more like Japanese text read as EUC-JP
//     (kana, level-1 kanji) than as code page 932 (where EUC-JP kana read as
//     half-width katakana, and EUC-JP half-width katakana as runs of kanji
//     from one row); otherwise code page 932, which reads any bytes.
// Nothing when none of the allowed encodings takes the text.
class EncodingDetector {
public:
    // Code page 932's faulty bytes are looked for only when EUC-JP is weighed
    // against it or the caller asks for cp932Kind().
    explicit EncodingDetector(TextEncodings allowed, bool needCp932Kind = true);

    void feed(const unsigned char *data, size_t size);
    // The encoding of the text, now ended. Feed nothing after this.
    std::optional<TextEncoding> finish();

    // What the bytes so far already rule out: false once the encoding can no
    // longer be the answer, whatever follows.
    bool mayBe(TextEncoding encoding) const;
    // How code page 932 reads faulty bytes in this text (after finish).
    cp932::FileKind cp932Kind() const;

private:
    void feedStart(const unsigned char *data, size_t size);
    void feedSevenBit(const unsigned char *data, size_t size);
    void takeEscapeByte(unsigned char byte);
    void feedEucJp(const unsigned char *data, size_t size);
    void takeEucJpCharacter(const unsigned char *bytes, int length);
    void feedCp932(const unsigned char *data, size_t size);
    void takeCp932Token(const cp932::Token &token, int score);

    TextEncodings m_allowed;
    bool m_finished = false;
    size_t m_size = 0;
    unsigned char m_start[2] = {0, 0};

    Utf8Validator m_utf8;

    bool m_sevenBit = true;
    bool m_designated = false;
    int m_escapeState = 0; // how far into an escape sequence the last bytes are

    bool m_eucValid = true;
    unsigned char m_eucHeld[3] = {0, 0, 0};
    int m_eucHeldCount = 0;
    long long m_eucScore = 0;

    const cp932::TokenTable *m_tokens = nullptr; // when code page 932 is weighed
    int m_pendingLead = -1;
    bool m_cp932Faulty = false;
    bool m_holdsSub = false;
    long long m_cp932Score = 0;
    bool m_afterEucKana = false;
};
