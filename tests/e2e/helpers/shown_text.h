/* A button's text as it is drawn: each "&" marks the next character as the
 * mnemonic (underlined, not drawn itself), and "&&" is drawn as one "&".
 * Tests compare buttons by the words a user reads. */
#ifndef SHOWN_TEXT_H
#define SHOWN_TEXT_H

/* Rewrites `text` in place without its mnemonic marks. */
static void drop_mnemonic_marks(char *text)
{
    char *to = text;
    for (; *text; ++text) {
        if (*text == '&' && text[1])
            ++text;
        *to++ = *text;
    }
    *to = '\0';
}

#endif
