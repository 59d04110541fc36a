#include "math/mpfr_rounding.h"

#include "math/correctly_rounded.h"

namespace correctly_rounded {
namespace {

int64_t fallbacks = 0;

// Rounding to a format: its precision, and MPFR's exponent range for it
// (MPFR's significands lie in [1/2, 1), one binade above IEEE's), whose
// lower end, with mpfr_subnormalize, gives gradual underflow.
struct Format {
  mpfr_prec_t precision;
  mpfr_exp_t emin;
  mpfr_exp_t emax;
};
constexpr Format kDouble{53, -1073, 1024};
constexpr Format kFloat{24, -148, 128};

// The evaluation's numbers, kept between calls so that a fallback
// allocates nothing; the exponent range is the format's only while it runs.
class Mpfr {
 public:
  Mpfr() {
    mpfr_init2(x_, 53);
    mpfr_init2(y_, 53);
    mpfr_init2(out_, 53);
    mpfr_init2(outFloat_, 24);
  }
  ~Mpfr() {
    mpfr_clear(x_);
    mpfr_clear(y_);
    mpfr_clear(out_);
    mpfr_clear(outFloat_);
  }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;

  double apply(MpfrUnary function, double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    Range range(kDouble);
    range.finish(out_, function(out_, x_, MPFR_RNDN));
    return mpfr_get_d(out_, MPFR_RNDN);
  }
  double apply(MpfrBinary function, double y, double x) {
    mpfr_set_d(y_, y, MPFR_RNDN);
    mpfr_set_d(x_, x, MPFR_RNDN);
    Range range(kDouble);
    range.finish(out_, function(out_, y_, x_, MPFR_RNDN));
    return mpfr_get_d(out_, MPFR_RNDN);
  }
  float applyFloat(MpfrUnary function, float x) {
    mpfr_set_flt(x_, x, MPFR_RNDN);
    Range range(kFloat);
    range.finish(outFloat_, function(outFloat_, x_, MPFR_RNDN));
    return mpfr_get_flt(outFloat_, MPFR_RNDN);
  }

 private:
  class Range {
   public:
    explicit Range(const Format& format) : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
      mpfr_set_emin(format.emin);
      mpfr_set_emax(format.emax);
    }
    ~Range() {
      mpfr_set_emin(emin_);
      mpfr_set_emax(emax_);
    }
    Range(const Range&) = delete;
    Range& operator=(const Range&) = delete;
    // Overflow to infinity, underflow to the subnormal grid.
    static void finish(mpfr_ptr out, int inexact) {
      inexact = mpfr_check_range(out, inexact, MPFR_RNDN);
      mpfr_subnormalize(out, inexact, MPFR_RNDN);
    }

   private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
  };

  mpfr_t x_;
  mpfr_t y_;
  mpfr_t out_;
  mpfr_t outFloat_;
};

Mpfr& mpfr() {
  static Mpfr instance;
  return instance;
}

}  // namespace

double mpfrRounded(MpfrUnary function, double x) { return mpfr().apply(function, x); }
double mpfrRounded(MpfrBinary function, double y, double x) { return mpfr().apply(function, y, x); }
float mpfrRoundedFloat(MpfrUnary function, float x) { return mpfr().applyFloat(function, x); }

double_double::DoubleDouble doubleDoubleOf(mpfr_srcptr value, mpfr_ptr rest) {
  const double hi = mpfr_get_d(value, MPFR_RNDN);
  mpfr_sub_d(rest, value, hi, MPFR_RNDN);
  return {hi, mpfr_get_d(rest, MPFR_RNDN)};
}

void countFallback() { ++fallbacks; }
int64_t fallbackCount() { return fallbacks; }

}  // namespace correctly_rounded
