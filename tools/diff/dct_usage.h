// The usage text of the two DCT difference tools, dct_diff and block_dct_diff.
#pragma once

inline constexpr const char* dct_usage_lines[] = {
    "usage: %s [-h] [-m n] [-o file] [-pP] -i file file\n\n",
    "\t-h\t\tprint usage\n",
    "\t-i file\t\toriginal image file\n",
    "\t-m n\t\tmultiplication factor (default 16)\n",
    "\t-o file\t\toutput file\n",
    "\t-p\t\tprint PSNR, RMS and MSE\n",
    "\t-P\t\tonly print PSNR, RMS and MSE, no difference image\n",
};
