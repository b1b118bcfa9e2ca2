-- whereabouts 1.0 to 1.1: the answer in English, the English names and time
-- zones in whereabouts_details, and the function that names the data set.
\echo Use "ALTER EXTENSION whereabouts UPDATE TO '1.1'" to load this file. \quit

CREATE FUNCTION whereabouts(number text, lang text) RETURNS text
  AS 'MODULE_PATHNAME', 'whereabouts_answer_in'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;

CREATE FUNCTION whereabouts_data_set() RETURNS text
  AS 'MODULE_PATHNAME', 'whereabouts_data_set'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;

COMMENT ON FUNCTION whereabouts(text, text) IS
  'Where a telephone number belongs, in Chinese (zh) or English (en); NULL when unknown';
COMMENT ON FUNCTION whereabouts_details(text) IS
  'The kind, province, cities or countries, carrier and card type of a telephone number, in Chinese and English, and its time zones';
COMMENT ON FUNCTION whereabouts_data_set() IS
  'The data set that whereabouts() answers from, as whereabouts --version describes it';
